// The running program: the application state, the start window and the
// switching between windows.
#pragma once

#include <filesystem>
#include <QPointer>

#include "store/app_state.h"
#include "ui/dialogs.h"
#include "ui/start_window.h"

namespace app {

class Application {
public:
    Application(ui::Dialogs& dialogs, ui::Opener& opener);
    ~Application();

    // Start-up up to the event loop: state, folders, data bank, record index,
    // then the start window (not yet shown) and the messages of start-up.
    void 启动(const std::filesystem::path& home, const std::filesystem::path& install_dir);

    // Creates the start window: title, size, place, icon, close handler.
    ui::StartWindow* 启动窗体();
    // Shows the start window by the window-state rule.
    void show_start_window();
    // Closes the start window and with it the program.
    void 关闭_启动窗体();
    // The save operation; failures are shown to the user.
    void 保存数据库();

    store::AppState& state() { return state_; }
    ui::Dialogs& dialogs() { return dialogs_; }
    ui::Opener& opener() { return opener_; }
    ui::StartWindow* startWindow() const { return startWindow_; }

private:
    store::AppState state_;
    ui::Dialogs& dialogs_;
    ui::Opener& opener_;
    QPointer<ui::StartWindow> startWindow_;
};

}  // namespace app
