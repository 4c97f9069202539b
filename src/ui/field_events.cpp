#include "ui/field_events.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

namespace ui {

FieldEvents* FieldEvents::watch(QWidget* field) {
    auto* events = new FieldEvents(field);
    field->installEventFilter(events);
    // An editable combo box keeps the focus itself and hands focus and key
    // events to its line edit directly, past the line edit's filters; events
    // sent to the line edit itself are watched there.
    if (auto* combo = qobject_cast<QComboBox*>(field); combo && combo->lineEdit())
        combo->lineEdit()->installEventFilter(events);
    return events;
}

bool FieldEvents::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::FocusIn:
            if (on_focus_in) on_focus_in();
            break;
        case QEvent::FocusOut:
            if (on_focus_out) on_focus_out();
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

}  // namespace ui
