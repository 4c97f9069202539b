// Main working window: import and export of soil records.
#include "ui/main_window.h"

namespace ui {

void 功能窗体类::导入数据() {}

void 功能窗体类::导出数据() {}

}  // namespace ui
