// The restore window's content (还原窗体类): brings back an earlier state of
// the data bank from the backup file, or clears the backups.
#pragma once

#include <functional>

#include <QWidget>

#include "store/app_state.h"
#include "ui/dialogs.h"
#include "ui/hooked_window.h"

namespace ui {

class 还原窗体类 : public QWidget {
public:
    // `关闭_还原` closes the restore window and rebuilds the main window.
    还原窗体类(HookedWindow* window, store::AppState& state, Dialogs& dialogs,
              std::function<void()> 关闭_还原);

private:
    HookedWindow* window_;
    store::AppState& state_;
    Dialogs& dialogs_;
    std::function<void()> 关闭_还原_;
};

}  // namespace ui
