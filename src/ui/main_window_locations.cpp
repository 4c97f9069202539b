// Main working window: the location lists.
#include <algorithm>

#include <QComboBox>
#include <QLineEdit>

#include "records/locations.h"
#include "ui/main_window.h"
#include "ui/map_window.h"

namespace ui {
namespace {

// Replaces the list of a location field; the text shown stays.
void set_list(QComboBox* box, const std::vector<std::string>& values) {
    const QString text = box->currentText();
    const bool blocked = box->blockSignals(true);
    box->clear();
    QStringList items;  // added at once: the box's font is fitted to them once
    items.reserve(static_cast<qsizetype>(values.size()));
    for (const auto& v : values) items << QString::fromStdString(v);
    box->addItems(items);
    box->setCurrentIndex(-1);
    box->setEditText(text);
    box->blockSignals(blocked);
}

std::vector<std::string> list_of(const QComboBox* box) {
    std::vector<std::string> values;
    for (int i = 0; i < box->count(); ++i) values.push_back(box->itemText(i).toStdString());
    return values;
}

}  // namespace

void 功能窗体类::combo_value_init() {
    set_list(位置_[0], records::combo_value(state_.data_bank_施肥));
}

void 功能窗体类::筛选(int level) {
    records::Locations texts;
    for (size_t k = 0; k < 7; ++k) texts[k] = 位置_[k]->currentText().toStdString();
    location_filter_ = {level, texts};
    if (map_window_ && map_window_->isVisible()) map_window_->refresh();  // the map follows
    records::Narrowing n = records::筛选(state_.data_bank_施肥, level, texts);
    // The lists down to the chosen level's next one come from the texts; the
    // lower ones follow the record jumped to, whose locations show_record
    // puts into the fields first.
    for (int j = 1; j <= std::min(level + 1, 6); ++j)
        if (n.lists[static_cast<size_t>(j)])
            set_list(位置_[static_cast<size_t>(j)], *n.lists[static_cast<size_t>(j)]);
    if (!n.jump) return;
    state_.current_record_index = *n.jump;
    show_record(*n.jump);
    for (int j = level + 2; j < 7; ++j)
        if (n.lists[static_cast<size_t>(j)])
            set_list(位置_[static_cast<size_t>(j)], *n.lists[static_cast<size_t>(j)]);
}

void 功能窗体类::tab_location(int level) {
    auto k = static_cast<size_t>(level);
    const std::string text = 位置_[k]->currentText().toStdString();
    if (records::is_offered(text, list_of(位置_[k]))) {
        // Moves on to the next level; the plot field hands over to the yield.
        QComboBox* next = level < 6 ? 位置_[k + 1] : 目标产量_;
        next->setFocus();
        next->lineEdit()->selectAll();
        return;
    }
    records::Locations texts;
    for (size_t j = 0; j < 7; ++j)
        texts[j] = j > k ? std::string() : 位置_[j]->currentText().toStdString();
    for (int j = level + 1; j < 7; ++j) show_location_text(j, QString());
    // The current record gets back the place it held when the field gained
    // focus; the typed place goes into a new record.
    show_record(records::new_location_record(state_, level, location_at_focus_, texts));
}

}  // namespace ui
