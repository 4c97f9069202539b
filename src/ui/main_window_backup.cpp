// Main working window: backups, restore and clearing the records.
#include "store/backup.h"
#include "ui/main_window.h"

namespace ui {

void 功能窗体类::备份数据() { services_.dialogs.show(store::备份数据(state_)); }

void 功能窗体类::还原数据() {
    if (services_.还原数据) services_.还原数据();
}

void 功能窗体类::清空数据() {}

}  // namespace ui
