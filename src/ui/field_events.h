// Routes the events of one field (focus gained and lost, key released,
// Return) to plain callbacks.
#pragma once

#include <functional>

#include <QObject>

class QWidget;

namespace ui {

class FieldEvents final : public QObject {
  public:
    // Watches `field`; for an editable combo box, its line edit.
    static FieldEvents* watch(QWidget* field);

    std::function<void()> on_focus_in;
    std::function<void()> on_focus_out;
    std::function<void()> on_key_release;
    std::function<void()> on_return;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    explicit FieldEvents(QObject* parent) : QObject(parent) {}
};

}  // namespace ui
