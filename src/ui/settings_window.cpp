#include "ui/settings_window.h"

#include <QVBoxLayout>

namespace ui {

设置窗体类::设置窗体类(const std::string& crop, const std::string& form, HookedWindow* window,
                     store::AppState& state, Dialogs& dialogs)
    : QWidget(window), crop_(crop), form_(form), window_(window), state_(state), dialogs_(dialogs) {
    创建窗体类();
}

void 设置窗体类::创建窗体类() {
    auto* outer = new QVBoxLayout(window_);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(this);
}

}  // namespace ui
