#include "ui/start_window.h"

#include <QCloseEvent>

namespace ui {

StartWindow::StartWindow(QWidget* parent) : QWidget(parent) {}

void StartWindow::closeEvent(QCloseEvent* event) {
    if (on_close_request) {
        event->ignore();
        on_close_request();
        return;
    }
    QWidget::closeEvent(event);
}

}  // namespace ui
