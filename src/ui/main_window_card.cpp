// Main working window: the farmer's card of the last completed formula.
#include "report/report.h"
#include "ui/main_window.h"
#include "ui/report_saving.h"

namespace ui {

void 功能窗体类::施肥明白卡() {
    if (!last_card_) {
        services_.dialogs.information("施肥明白卡",
                                      "还没有算出配方。请先点击“精准配方”或“快捷配方”。");
        return;
    }
    if (!report_folder_) {
        report_folder_ = services_.dialogs.choose_folder(
            "选择保存施肥明白卡文件夹", report_start_folder(services_.home.string()));
        if (!report_folder_) return;
    }
    save_card(services_.dialogs, services_.opener, *report_folder_, *last_card_,
              {state_.app_name, state_.version_number, report::中文时间()});
}

}  // namespace ui
