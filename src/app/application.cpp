#include "app/application.h"

#include <QApplication>

#include "store/data_bank.h"
#include "store/startup.h"
#include "ui/window_rules.h"

namespace app {

Application::Application(ui::Dialogs& dialogs, ui::Opener& opener)
    : dialogs_(dialogs), opener_(opener) {}

Application::~Application() { delete startWindow_.data(); }

void Application::启动(const std::filesystem::path& home, const std::filesystem::path& install_dir) {
    store::Messages messages = store::启动(state_, home, install_dir);
    启动窗体();
    dialogs_.show(messages);
}

ui::StartWindow* Application::启动窗体() {
    delete startWindow_.data();
    auto* window = new ui::StartWindow;
    startWindow_ = window;
    window->setWindowTitle(QStringLiteral("Quorin软件"));
    int W = 0, H = 0;
    ui::available_size(window, W, H);
    ui::apply_geometry(window, ui::centred_geometry(0.6 * W, 0.6 * H, W, H));
    ui::set_program_icon(window, state_.install_path);
    window->on_close_request = [this] { 关闭_启动窗体(); };
    return window;
}

void Application::show_start_window() {
    if (startWindow_) ui::show_in_state(startWindow_, state_.window_state);
}

void Application::关闭_启动窗体() {
    if (!startWindow_) return;
    startWindow_->on_close_request = nullptr;
    startWindow_->deleteLater();
    startWindow_ = nullptr;
    QApplication::quit();
}

void Application::保存数据库() { dialogs_.show(store::保存数据库(state_)); }

}  // namespace app
