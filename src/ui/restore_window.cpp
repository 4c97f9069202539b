#include "ui/restore_window.h"

#include <QVBoxLayout>

namespace ui {

还原窗体类::还原窗体类(HookedWindow* window, store::AppState& state, Dialogs& dialogs,
                     std::function<void()> 关闭_还原)
    : QWidget(window), window_(window), state_(state), dialogs_(dialogs), 关闭_还原_(std::move(关闭_还原)) {
    auto* outer = new QVBoxLayout(window_);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(this);
}

}  // namespace ui
