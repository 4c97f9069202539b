// Routes the events of one field (focus gained and lost, key released,
// Return, the user's edits of its text) to plain callbacks, and lets a combo
// box act only on an item chosen in its open list.
#pragma once

#include <functional>

#include <QObject>

class QComboBox;
class QWidget;

namespace ui {

class FieldEvents final : public QObject {
  public:
    // Watches `field` (a line edit, an editable combo box or a plain text
    // area); for an editable combo box, its line edit too.
    static FieldEvents* watch(QWidget* field);

    std::function<void()> on_focus_in;
    std::function<void()> on_focus_out;
    std::function<void()> on_key_release;
    std::function<void()> on_return;
    // The user changed the text: typing, an input method's commit, paste,
    // cut, delete, undo, redo or drop, with or without a key release after
    // it. A text the program sets is no edit (a plain text area's owner
    // blocks its signals while it sets the text).
    std::function<void()> on_edit;

    // True when the user changed the text since the program last put a text
    // into the field (shown()).
    bool edited() const { return edited_; }
    void shown() { edited_ = false; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    explicit FieldEvents(QObject* parent) : QObject(parent) {}
    void edit();

    bool edited_ = false;
};

// A combo box that acts only on an item chosen in its open list, by a click
// or by Return there. Qt also reports an item as chosen when the arrow or
// page keys step through a closed box, when the wheel turns over it and when
// the focus leaves an editable box whose text equals an item; none of these
// acts here. The arrow and page keys open the list instead, and the wheel
// leaves the box as it is.
class ListChoice final : public QObject {
  public:
    // `on_chosen` (may be empty) runs with the index of the item chosen.
    static ListChoice* watch(QComboBox* box, std::function<void(int)> on_chosen = {});

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    ListChoice(QComboBox* box, std::function<void(int)> on_chosen);
    void choosing();

    QComboBox* box_;
    // The open list and its viewport, kept so that events reaching them
    // while the box is being destroyed need nothing of the box.
    QObject* list_ = nullptr;
    QObject* list_viewport_ = nullptr;
    std::function<void(int)> on_chosen_;
    bool choosing_ = false;  // a click or Return in the open list is on its way
};

}  // namespace ui
