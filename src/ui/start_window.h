// The start window: the program's root window.
#pragma once

#include <functional>

#include <QWidget>

namespace ui {

class StartWindow : public QWidget {
public:
    explicit StartWindow(QWidget* parent = nullptr);
    // Runs instead of closing when the user asks to close the window.
    std::function<void()> on_close_request;

protected:
    void closeEvent(QCloseEvent* event) override;
};

}  // namespace ui
