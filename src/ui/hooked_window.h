// A top-level window whose close request runs the program's own handler
// (which saves, switches windows and destroys it) instead of closing at once.
#pragma once

#include <functional>

#include <QWidget>

namespace ui {

class HookedWindow : public QWidget {
  public:
    explicit HookedWindow(QWidget* parent = nullptr) : QWidget(parent) {}
    std::function<void()> on_close_request;
    // Called once when the window is about to be destroyed.
    std::function<void()> on_destroy;
    ~HookedWindow() override {
        if (on_destroy) on_destroy();
    }

  protected:
    void closeEvent(QCloseEvent* event) override;
};

}  // namespace ui
