// Main working window: the plot's five fields (样品编号, 农户, 面积, 经度,
// 纬度) of the record shown, in one row under the places.
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>

#include "geo/plot.h"
#include "records/plot_entry.h"
#include "records/soil_records.h"
#include "ui/field_events.h"
#include "ui/main_window.h"

namespace ui {

namespace {

std::string title_of(std::string_view field) {
    return field == geo::kArea ? "面积(亩)" : std::string(field);
}

}  // namespace

// Each label stands before its field, so that the five take one row: the
// soil values above keep their room.
QWidget* 功能窗体类::build_plot_row(QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 2, 0, 0);
    layout->setSpacing(3);
    // A sample number, a name and an area are short; a coordinate needs
    // "117.396123".
    constexpr std::array<int, geo::kPlotFields.size()> kStretch = {3, 2, 2, 3, 3};
    for (std::size_t i = 0; i < geo::kPlotFields.size(); ++i) {
        auto* title = new QLabel(QString::fromStdString(title_of(geo::kPlotFields[i])), row);
        layout->addWidget(title);
        auto* field = new QLineEdit(row);
        field->setAlignment(Qt::AlignCenter);
        field->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        field->setMinimumWidth(8);
        layout->addWidget(field, kStretch[i]);
        if (i + 1 < geo::kPlotFields.size()) layout->addSpacing(6);
        plot_[i] = field;
        creation_order_.push_back(field);
        // Whoever set the text: the mark follows it.
        connect(field, &QLineEdit::textChanged, this, [this, i] { mark_plot(i); });
    }
    return row;
}

void 功能窗体类::bind_plot_events() {
    for (std::size_t i = 0; i < plot_.size(); ++i) {
        FieldEvents* events = FieldEvents::watch(plot_[i]);
        plot_events_[i] = events;
        events->on_edit = [this, i] { plot_changed(i); };
        events->on_key_release = [this, i] { plot_changed(i); };
        events->on_focus_out = [this, i] { plot_left(i); };
        events->on_return = [this, i] {
            QLineEdit* next = i + 1 < plot_.size() ? plot_[i + 1] : nullptr;
            if (!next) {
                focus_target_yield();
                return;
            }
            next->setFocus();
            next->selectAll();
        };
    }
}

QLineEdit* 功能窗体类::plot_field(std::string_view field) const {
    for (std::size_t i = 0; i < geo::kPlotFields.size(); ++i)
        if (geo::kPlotFields[i] == field) return plot_[i];
    return nullptr;
}

void 功能窗体类::show_plot_fields(const calc::Json* record) {
    for (std::size_t i = 0; i < plot_.size(); ++i) {
        plot_[i]->setEnabled(record != nullptr);
        plot_[i]->setText(
            record ? QString::fromStdString(records::plot_field_text(*record, geo::kPlotFields[i]))
                   : QString());
        if (plot_events_[i]) plot_events_[i]->shown();
    }
}

void 功能窗体类::plot_changed(std::size_t i) {
    records::plot_field_out(state_, geo::kPlotFields[i], plot_[i]->text().toStdString(),
                            plot_events_[i]->edited());
}

// A number typed in another form (degrees, minutes and seconds; full-width
// digits) shows as it was stored once the field is left; a text that does not
// read stays as typed, marked.
void 功能窗体类::plot_left(std::size_t i) {
    const std::string_view field = geo::kPlotFields[i];
    if (!plot_events_[i]->edited() || !geo::is_number_field(field)) return;
    const std::string text = plot_[i]->text().toStdString();
    if (!records::plot_field_note(field, text).empty()) return;
    const calc::Json* record =
        records::record_at(state_.data_bank_施肥, state_.current_record_index);
    if (!record) return;
    plot_[i]->setText(QString::fromStdString(records::plot_field_text(*record, field)));
    plot_events_[i]->shown();
}

// The mark of a text the map or the totals cannot read, as a soil value's
// text that is no number is marked: the style sheet's yellow ground with an
// orange frame, and the reason as the tooltip.
void 功能窗体类::mark_plot(std::size_t i) {
    QLineEdit* field = plot_[i];
    const std::string note =
        records::plot_field_note(geo::kPlotFields[i], field->text().toStdString());
    field->setToolTip(QString::fromStdString(note));
    const char* mark = note.empty() ? "" : "not_a_number";
    if (field->property("note").toString() == QLatin1String(mark)) return;
    field->setProperty("note", QString::fromLatin1(mark));
    field->style()->unpolish(field);
    field->style()->polish(field);
    field->update();
}

}  // namespace ui
