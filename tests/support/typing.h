// Ways text reaches a field as a user puts it there, for window tests.
#pragma once

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTest>

namespace testing_support {

// `field` is a line edit or an editable combo box; each way first gives it
// the focus.

inline QLineEdit* line_of(QWidget* field) {
    if (auto* box = qobject_cast<QComboBox*>(field)) return box->lineEdit();
    return qobject_cast<QLineEdit*>(field);
}

inline void focus(QWidget* field) {
    field->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
}

// An input method's candidate chosen with the mouse: the composition, then
// its commit over the whole text, and no key event at all.
inline void commit_text(QWidget* field, const QString& text) {
    focus(field);
    line_of(field)->selectAll();
    QInputMethodEvent composing(QStringLiteral("pinyin"), {});
    QApplication::sendEvent(field, &composing);
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(field, &commit);
}

// The context menu's "paste" over the whole text.
inline void paste_text(QWidget* field, const QString& text) {
    focus(field);
    QApplication::clipboard()->setText(text);
    line_of(field)->selectAll();
    line_of(field)->paste();
}

// Tab pressed in the focused field; its release reaches the next field, as
// it does when a person presses Tab.
inline void press_tab() {
    QTest::keyPress(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Tab);
}

}  // namespace testing_support
