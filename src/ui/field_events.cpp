#include "ui/field_events.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>

namespace ui {

FieldEvents* FieldEvents::watch(QWidget* field) {
    auto* events = new FieldEvents(field);
    field->installEventFilter(events);
    QLineEdit* line = qobject_cast<QLineEdit*>(field);
    // An editable combo box keeps the focus itself and hands focus and key
    // events to its line edit directly, past the line edit's filters; events
    // sent to the line edit itself are watched there.
    if (auto* combo = qobject_cast<QComboBox*>(field); combo && combo->lineEdit()) {
        line = combo->lineEdit();
        line->installEventFilter(events);
    }
    // textEdited comes for every change the user makes and never for setText,
    // however the change arrives (an input method's commit has no key release
    // to go with it when a candidate is chosen with the mouse).
    if (line) connect(line, &QLineEdit::textEdited, events, [events] { events->edit(); });
    if (auto* text = qobject_cast<QPlainTextEdit*>(field))
        connect(text, &QPlainTextEdit::textChanged, events, [events] { events->edit(); });
    return events;
}

void FieldEvents::edit() {
    edited_ = true;
    if (on_edit) on_edit();
}

bool FieldEvents::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        // A field that gets its focus back from its own list or context menu,
        // or from another window, is still in the same visit; a list or menu
        // that opens over it does not end the visit.
        case QEvent::FocusIn: {
            auto reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason &&
                on_focus_in)
                on_focus_in();
            break;
        }
        case QEvent::FocusOut:
            if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason && on_focus_out)
                on_focus_out();
            break;
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && on_return) {
                on_return();
                return true;  // an editable combo box would otherwise add the text
            }
            break;
        }
        case QEvent::KeyRelease: {
            auto* key = static_cast<QKeyEvent*>(event);
            if (!key->isAutoRepeat() && on_key_release) on_key_release();
            break;
        }
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

ListChoice::ListChoice(QComboBox* box, std::function<void(int)> on_chosen)
    : QObject(box), box_(box), on_chosen_(std::move(on_chosen)) {}

ListChoice* ListChoice::watch(QComboBox* box, std::function<void(int)> on_chosen) {
    auto* choice = new ListChoice(box, std::move(on_chosen));
    box->installEventFilter(choice);
    // The list's own handling of a click and of Return runs in an event
    // filter installed when the list was made; a filter installed later runs
    // before it and sees the choice coming.
    QAbstractItemView* list = box->view();
    list->installEventFilter(choice);
    list->viewport()->installEventFilter(choice);
    choice->list_ = list;
    choice->list_viewport_ = list->viewport();
    connect(box, &QComboBox::activated, choice, [choice](int index) {
        if (!choice->choosing_) return;
        choice->choosing_ = false;
        if (choice->on_chosen_) choice->on_chosen_(index);
    });
    return choice;
}

void ListChoice::choosing() {
    choosing_ = true;
    // A click beside the items chooses nothing: the mark does not outlive
    // the event that set it.
    QTimer::singleShot(0, this, [this] { choosing_ = false; });
}

bool ListChoice::eventFilter(QObject* watched, QEvent* event) {
    if (watched == box_) {
        if (event->type() == QEvent::Wheel) return true;
        if (event->type() != QEvent::KeyPress) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() & Qt::AltModifier) return false;  // Alt+Down opens the list
        bool steps = key->key() == Qt::Key_Up || key->key() == Qt::Key_Down ||
                     key->key() == Qt::Key_PageUp || key->key() == Qt::Key_PageDown;
        // Home and End move the text cursor of an editable box.
        if (!box_->isEditable())
            steps = steps || key->key() == Qt::Key_Home || key->key() == Qt::Key_End;
        if (!steps) return false;
        if (!box_->view()->isVisible()) box_->showPopup();
        return true;
    }
    // The list takes Return as soon as it is offered as a shortcut.
    if (watched == list_ &&
        (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) choosing();
    } else if (watched == list_viewport_ && event->type() == QEvent::MouseButtonRelease) {
        choosing();
    }
    return false;
}

}  // namespace ui
