/*
 * Makes the settings window's entries and combo boxes and wires up their behaviour. shape_entry
 * gives entries one common look, store_on_change routes user edits through FieldEvents, and
 * link_scroll_bar ties an entry and a scroll bar together in both directions.
 */
#include "ui/settings_window_parts.h"

#include <QComboBox>
#include <QLineEdit>
#include <QScrollBar>

#include "ui/field_events.h"

namespace ui {

QLineEdit* shape_entry(QLineEdit* entry) {
    entry->setAlignment(Qt::AlignCenter);
    // The text's width is left out of the layout, so the grid's column stretches decide how wide
    // the entry is.
    entry->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    entry->setMinimumWidth(8);
    return entry;
}

QLineEdit* grid_entry(QWidget* parent) {
    return shape_entry(new QLineEdit(parent));
}

QComboBox* grid_combo(QWidget* parent, std::initializer_list<const char*> items) {
    auto* box = new QComboBox(parent);
    box->setEditable(true);
    // Return on a typed name must not add it to the choices; the list changes only through code.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setCompleter(nullptr);
    box->lineEdit()->setAlignment(Qt::AlignCenter);
    box->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    box->setMinimumWidth(8);
    for (const char* item : items) box->addItem(QString::fromUtf8(item));
    return box;
}

void store_on_change(QLineEdit* field, const std::function<void()>& store) {
    FieldEvents* events = FieldEvents::watch(field);
    events->on_edit = store;
    events->on_key_release = store;
}

std::function<void()> link_scroll_bar(QLineEdit* entry, QScrollBar* bar) {
    // The bar's value is the first character shown. Moving the cursor to the
    // end and back to that character puts it at the left edge.
    auto update_range = [entry, bar] {
        int length = static_cast<int>(entry->text().size());
        // With 40 characters of 8 pixels on average in a 160-pixel entry, 20 fit and the range is
        // 0 to 20. The lower limits of 1 prevent a division by zero and keep the page step
        // positive. It is an estimate, since real characters differ in width.
        int per_char = std::max(entry->fontMetrics().averageCharWidth(), 1);
        int shown = std::max(entry->width() / per_char, 1);
        bar->setRange(0, std::max(length - shown, 0));
        bar->setPageStep(shown);
    };
    QObject::connect(entry, &QLineEdit::textChanged, bar, update_range);
    QObject::connect(bar, &QScrollBar::valueChanged, entry, [entry](int value) {
        if (entry->hasFocus()) return;  // typing moves the text itself
        entry->setCursorPosition(static_cast<int>(entry->text().size()));
        entry->setCursorPosition(value);
    });
    update_range();
    // The returned function holds plain pointers, so it may run only while both widgets exist.
    return update_range;
}

}  // namespace ui
