// Small building blocks of the settings window's fields.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>

#include <QString>

class QComboBox;
class QLineEdit;
class QScrollBar;
class QWidget;

namespace ui {

inline QString q(const std::string& text) {
    return QString::fromStdString(text);
}

// A centred single-line entry that fills its grid cell.
QLineEdit* grid_entry(QWidget* parent);
// The same shaping for an entry made elsewhere.
QLineEdit* shape_entry(QLineEdit* entry);
// An editable combo box with the given choices, centred, filling its cell,
// without completion (a typed name is taken as typed).
QComboBox* grid_combo(QWidget* parent, std::initializer_list<const char*> items);
// Runs `store` at every change the user makes to the field's text (typing,
// an input method's commit, paste, cut, undo, drop) and at every key released
// in it; a text the program sets runs nothing. `store` must be harmless when
// it stores the same text again.
void store_on_change(QLineEdit* field, const std::function<void()>& store);
// Makes a horizontal scroll bar scroll an entry's text. Returns what to run
// when the entry's width changes.
std::function<void()> link_scroll_bar(QLineEdit* entry, QScrollBar* bar);

}  // namespace ui
