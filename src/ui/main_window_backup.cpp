// Main working window: backups, restore and clearing the records.
#include <algorithm>

#include "records/soil_records.h"
#include "store/backup.h"
#include "ui/main_window.h"

namespace ui {

void 功能窗体类::备份数据() {
    store::Messages messages = store::备份数据(state_);
    services_.dialogs.show(messages);
    // An error means that the backup was not taken: no completion message then.
    if (std::any_of(messages.begin(), messages.end(),
                    [](const store::Message& m) { return m.kind == store::Message::Kind::error; }))
        return;
    services_.dialogs.information("备份数据", "已完成数据备份！");
}

void 功能窗体类::还原数据() {
    if (services_.还原数据) services_.还原数据();
}

void 功能窗体类::清空数据() {
    if (!services_.dialogs.question("提醒", "是否清空所有耕地记录？")) return;
    if (!services_.dialogs.question("再次提醒", "将清空所有耕地化验结果，是否继续？")) return;
    calc::Json& bank = state_.data_bank_施肥;
    if (auto list = bank.find("土壤养分"); list != bank.end()) *list = calc::Json::array();
    // One blank record, shown at position 1; it raises the data-changed flag.
    show_record(records::add_newrecord(state_));
    // The location lists offered the places of the removed records.
    combo_value_init();
}

}  // namespace ui
