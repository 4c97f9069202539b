// Main working window: the location lists.
#include <QComboBox>
#include <QLineEdit>

#include "ui/main_window.h"

namespace ui {

void 功能窗体类::combo_value_init() {}

void 功能窗体类::筛选(int /*level*/) {}

void 功能窗体类::tab_location(int level) {
    // Moves on to the next level; the plot field hands over to the yield.
    QComboBox* next = level < 6 ? 位置_[static_cast<size_t>(level + 1)] : 目标产量_;
    next->setFocus();
    next->lineEdit()->selectAll();
}

}  // namespace ui
