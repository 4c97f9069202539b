// Main working window: typing soil values and places, the red marks, and the
// critical values of threshold mode.
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>

#include "calc/json_access.h"
#include "calc/numbers.h"
#include "calc/requirement.h"
#include "records/critical_values.h"
#include "records/soil_entry.h"
#include "records/soil_records.h"
#include "ui/field_events.h"
#include "ui/field_text.h"
#include "ui/main_window.h"

namespace ui {
// ---- texts and colours the program puts into the fields

void 功能窗体类::show_soil_text(const std::string& field, const QString& text) {
    soil_[field]->setText(text);
    if (auto it = soil_events_.find(field); it != soil_events_.end()) it->second->shown();
}

void 功能窗体类::show_location_text(int level, const QString& text) {
    auto k = static_cast<size_t>(level);
    位置_[k]->setEditText(text);
    if (location_events_[k]) location_events_[k]->shown();
}

// The colour is a property that the field grid's style sheet turns into the
// text colour: a palette of its own would be lost whenever the program's
// style sheet is applied again (as a resize that changes the fonts does).
void 功能窗体类::set_red(QLineEdit* field, bool red) {
    const char* mark = red ? "red" : "black";
    if (field->property("mark").toString() == QLatin1String(mark)) return;
    field->setProperty("mark", QString::fromLatin1(mark));
    field->style()->unpolish(field);
    field->style()->polish(field);
    field->update();
}

// At every change of a soil value field's text, whoever made it, and for all
// of them when the mode changes: red exactly when the value shown is at or
// below its critical value, in both modes. The note is a property too, which
// the style sheet turns into a yellow ground with an orange frame: the mark
// of a text the formula reads otherwise than it stands. Threshold mode shows
// critical values, which the formula does not read: no notes there.
void 功能窗体类::mark_reading(const std::string& field) {
    QLineEdit* entry = soil_field(field);
    const records::SoilField* definition = records::find_soil_field(crop_, field);
    if (!entry || !definition) return;
    const std::string text = entry->text().toStdString();
    set_red(entry, records::at_or_below_critical(state_, *definition, text));
    const records::ValueNote note =
        threshold_ == 1 ? records::ValueNote::none : records::value_note(*definition, text);
    const char* mark = note == records::ValueNote::not_a_number ? "not_a_number"
                       : note == records::ValueNote::negative   ? "negative"
                                                                : "";
    entry->setToolTip(q(records::value_note_text(note)));
    if (entry->property("note").toString() == QLatin1String(mark)) return;
    entry->setProperty("note", QString::fromLatin1(mark));
    entry->style()->unpolish(entry);
    entry->style()->polish(entry);
    entry->update();
}

void 功能窗体类::mark_readings() {
    for (const std::string& field : soil_order_) mark_reading(field);
}

// After an export the current record's soil values may be written anew
// (texts read as numbers): the soil value fields show them; nothing else in
// the window changes. In threshold mode the fields show critical values,
// which an export does not touch.
void 功能窗体类::refresh_soil_fields() {
    if (threshold_ == 1) return;
    const calc::Json* record =
        records::record_at(state_.data_bank_施肥, state_.current_record_index);
    if (!record) return;
    auto display = records::fill_value(state_, *record);
    if (!display) return;
    for (size_t i = 0; i < soil_order_.size(); ++i)
        show_soil_text(soil_order_[i], q(display->texts[i]));
    mark_readings();
}

// ---- typing

void 功能窗体类::soil_focus_in(const std::string& field) {
    value_in_ = records::field_value(soil_[field]->text().toStdString());
}

void 功能窗体类::soil_changed(const std::string& field) {
    const records::SoilField* definition = records::find_soil_field(crop_, field);
    if (!definition) return;
    records::soil_field_out(state_, *definition, soil_[field]->text().toStdString(),
                            soil_events_.at(field)->edited(), threshold_ == 1);
    // In threshold mode the value typed is the critical value now.
    mark_reading(field);
}

void 功能窗体类::soil_return(const std::string& field) {
    if (field == "pH") {
        change_pH();
        return;
    }
    const records::SoilField* definition = records::find_soil_field(crop_, field);
    if (!definition || definition->next.empty()) return;
    QLineEdit* next = soil_field(std::string(definition->next));
    if (!next) return;
    next->setFocus();
    next->selectAll();
}

void 功能窗体类::change_pH() {
    auto value = calc::parse_real(soil_["pH"]->text().toStdString());
    肥料选择(text_of(肥料形态_), text_of(养分含量_), value.value_or(6));
}

void 功能窗体类::location_focus_in(int level) {
    auto k = static_cast<size_t>(level);
    value_in_ = text_of(位置_[k]);
    // The field may show something else than the record (an emptied field in
    // threshold mode): what goes back to the record is the record's own.
    const calc::Json* record =
        records::record_at(state_.data_bank_施肥, state_.current_record_index);
    const calc::Json* value =
        record ? calc::member(*record, std::string(records::kLocationFields[k])) : nullptr;
    location_at_focus_ = value ? *value : value_in_;
}

void 功能窗体类::location_changed(int level) {
    auto k = static_cast<size_t>(level);
    bool edited = location_events_[k]->edited();
    records::location_field_out(state_, records::kLocationFields[k], text_of(位置_[k]), edited);
    if (edited && threshold_ == 0) show_test_number();
}

// ---- critical values

// The notice of threshold mode takes the place of the line above the soil
// values while the mode lasts; the row keeps its height.
void 功能窗体类::show_mode() {
    const bool status = threshold_ != 1 && !status_label_->text().isEmpty();
    mode_label_->setVisible(threshold_ == 1);
    status_label_->setVisible(status);
    separator_->setVisible(threshold_ != 1 && !status);
}

void 功能窗体类::show_status(const std::string& text) {
    status_label_->setText(q(text));
    show_mode();
}

void 功能窗体类::mark_spacing() {
    QLineEdit* entry = 行穴距_->lineEdit();
    if (!entry) return;
    const std::string note = calc::spacing_note(text_of(行穴距_));
    entry->setToolTip(q(note));
    const char* mark = note.empty() ? "" : "default";
    if (entry->property("note").toString() == QLatin1String(mark)) return;
    entry->setProperty("note", QString::fromLatin1(mark));
    entry->style()->unpolish(entry);
    entry->style()->polish(entry);
    entry->update();
}

void 功能窗体类::显示临界养分值() {
    if (threshold_ == 0)
        threshold_show();
    else
        show_record(state_.current_record_index);
}

void 功能窗体类::threshold_show() {
    auto values = records::threshold_show(state_);
    if (!values) return;
    threshold_ = 1;
    for (int k = 0; k < 7; ++k) show_location_text(k, QString());
    show_plot_fields(nullptr);
    for (size_t i = 0; i < soil_order_.size(); ++i) show_soil_text(soil_order_[i], q((*values)[i]));
    mark_readings();
    当前记录_->clear();
    历次化验_->clear();
    show_mode();
}

}  // namespace ui
