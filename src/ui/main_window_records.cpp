// Main working window: showing soil records, moving among them and reading
// the soil values.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "records/soil_entry.h"
#include "records/soil_records.h"
#include "ui/field_events.h"
#include "ui/field_text.h"
#include "ui/main_window.h"
#include "ui/map_window.h"

namespace ui {
// Filling soil_events_ and location_events_ here matters beyond the wiring: show_record calls
// shown() on their entries. The widgets must therefore exist before this runs, and show_record
// relies on it having run.
void 功能窗体类::bind_events() {
    connect(formula_buttons_[0], &QPushButton::clicked, this, [this] { 精准配方(); });
    connect(formula_buttons_[1], &QPushButton::clicked, this, [this] { 快捷配方(); });
    connect(formula_buttons_[2], &QPushButton::clicked, this, [this] { 施肥技术(); });
    connect(formula_buttons_[3], &QPushButton::clicked, this, [this] { 营养需求特点(); });
    // Every combo box acts only on an item chosen in its open list.
    ListChoice::watch(目标产量_);
    ListChoice::watch(行穴距_);
    ListChoice::watch(肥料形态_, [this](int) { 肥料形态_select(); });
    ListChoice::watch(养分含量_, [this](int) { 养分含量类型_select(); });

    for (int i = 0; i < calc::kBoxCount; ++i) {
        auto box = static_cast<calc::Box>(i);
        QComboBox* combo = 肥料_[static_cast<size_t>(i)];
        if (box == calc::Box::特种肥料) {
            // This list hands over the text of the chosen item, looked up by its index k at the
            // moment of the choice; the other fertilizer boxes hand over only which box was used.
            ListChoice::watch(
                combo, [this, combo](int k) { 特种肥料_select(combo->itemText(k).toStdString()); });
        } else {
            ListChoice::watch(combo, [this, box](int) { fertilizer_select(box); });
        }
        FieldEvents::watch(有效_[static_cast<size_t>(i)])->on_return = [this, box] {
            content_enter(box);
        };
    }

    // Typing stores at every change of the text and at every key release.
    for (const auto& name : soil_order_) {
        // Edits and key releases lead to the same handler, so one keystroke can reach soil_changed
        // twice; storing the same text again has to be harmless.
        FieldEvents* events = FieldEvents::watch(soil_[name]);
        soil_events_[name] = events;
        events->on_focus_in = [this, name] { soil_focus_in(name); };
        events->on_edit = [this, name] { soil_changed(name); };
        events->on_key_release = [this, name] { soil_changed(name); };
        events->on_return = [this, name] { soil_return(name); };
        if (name == "pH") events->on_focus_out = [this] { change_pH(); };
    }
    for (int k = 0; k < 7; ++k) {
        QComboBox* combo = 位置_[static_cast<size_t>(k)];
        FieldEvents* events = FieldEvents::watch(combo);
        location_events_[static_cast<size_t>(k)] = events;
        events->on_focus_in = [this, k] { location_focus_in(k); };
        events->on_edit = [this, k] { location_changed(k); };
        events->on_key_release = [this, k] { location_changed(k); };
        events->on_return = [this, k] { tab_location(k); };
        // The index of the chosen item is dropped because 筛选 reads the texts of all seven fields
        // itself; it needs only the level k.
        ListChoice::watch(combo, [this, k](int) { 筛选(k); });
    }

    bind_plot_events();

    FieldEvents::watch(当前记录_)->on_return = [this] { to_current_record(); };
    // The order here must match that of nav_buttons_, as button i runs moves[i]. There are eight
    // entries and no bounds check, so a ninth button needs a ninth move.
    const std::vector<std::function<void()>> moves = {
        [this] { first_one(); },     [this] { 上一地点(); },         [this] { 下一地点(); },
        [this] { last_one(); },      [this] { insert_newrecord(); }, [this] { add_newrecord(); },
        [this] { delete_record(); }, [this] { copy_to_newrecord(); }};
    for (size_t i = 0; i < nav_buttons_.size(); ++i)
        connect(nav_buttons_[i], &QPushButton::clicked, this, moves[i]);
}

// ---- showing

void 功能窗体类::show_record(std::int64_t record_index) {
    // The stepping methods store current_record_index before they call this; insert, add, copy and
    // delete pass on the index their records function returned.
    records::ShownRecord shown = records::record_to_show(state_, record_index);
    if (auto display = records::fill_value(state_, shown.record)) {
        for (size_t k = 0; k < 7; ++k)
            show_location_text(static_cast<int>(k), q(display->locations[k]));
        for (size_t i = 0; i < soil_order_.size(); ++i)
            show_soil_text(soil_order_[i], q(display->texts[i]));
    }
    // Without critical values for the crop the fields keep their texts; what
    // the user typed there belonged to the record shown before, and the
    // texts are not the shown record's to store.
    for (auto& [name, events] : soil_events_) events->shown();
    for (FieldEvents* events : location_events_) events->shown();
    // The pointer refers to a local record and is good only during this call, which reads the
    // texts at once. Unlike the soil fields, the plot fields are filled even when fill_value gave
    // nothing.
    show_plot_fields(&shown.record);
    当前记录_->setText(q(shown.counter));
    show_test_number();
    // Moving the focus can set off focus-out handlers such as plot_left, which ask edited(). The
    // shown() calls above therefore have to come first.
    focus_target_yield();
    threshold_ = 0;
    show_status("");  // a formula's line belongs to the record it was made of
    mark_readings();
    // The fertilizer choice takes the pH as an input, so it is made again once the fields hold the
    // new record's values.
    肥料选择(text_of(肥料形态_), text_of(养分含量_), pH_or_6());
    // The map window is null until 地图 first opens it. A plot clicked on the map also comes through
    // show_record, so the mark is moved here for both ways of changing the record.
    if (map_window_) map_window_->mark_current();
}

void 功能窗体类::show_test_number() {
    历次化验_->setText(q(records::test_number_text(state_)));
}

// Also the end of the Return chain through the plot fields. Selecting the whole text lets typing
// replace the old yield; lineEdit() exists only while the combo box is editable.
void 功能窗体类::focus_target_yield() {
    目标产量_->setFocus();
    目标产量_->lineEdit()->selectAll();
}

// ---- moving

void 功能窗体类::first_one() {
    // The four moves share one pattern: the records function gets the present count and settles
    // the ends of the list, and the index is stored before showing, because code such as plot_left
    // reads it from state_.
    state_.current_record_index =
        records::first_index(records::record_count(state_.data_bank_施肥));
    show_record(state_.current_record_index);
}

void 功能窗体类::上一地点() {
    state_.current_record_index = records::previous_index(
        state_.current_record_index, records::record_count(state_.data_bank_施肥));
    show_record(state_.current_record_index);
}

void 功能窗体类::下一地点() {
    state_.current_record_index = records::next_index(state_.current_record_index,
                                                      records::record_count(state_.data_bank_施肥));
    show_record(state_.current_record_index);
}

void 功能窗体类::last_one() {
    state_.current_record_index = records::last_index(records::record_count(state_.data_bank_施肥));
    show_record(state_.current_record_index);
}

void 功能窗体类::to_current_record() {
    auto jump = records::jump_index(当前记录_->text().toStdString(),
                                    records::record_count(state_.data_bank_施肥));
    // Without a jump the typed text stays and the record does not change. A warning does not stop
    // the jump: it is shown first, then the index it came with is used.
    if (!jump) return;
    if (jump->warning) services_.dialogs.error(jump->warning->title, jump->warning->text);
    state_.current_record_index = jump->index;
    show_record(state_.current_record_index);
}

void 功能窗体类::insert_newrecord() {
    show_record(records::insert_newrecord(state_));
}

void 功能窗体类::add_newrecord(int button_index) {
    // With -1 the new record takes over the seven places now in the fields; with another value
    // add_newrecord gets no places from the window.
    if (button_index == -1) {
        std::array<std::string, 7> locations;
        for (size_t k = 0; k < 7; ++k) locations[k] = text_of(位置_[k]);
        show_record(records::add_newrecord(state_, locations));
    } else {
        show_record(records::add_newrecord(state_));
    }
}

void 功能窗体类::copy_to_newrecord() {
    show_record(records::copy_to_newrecord(state_));
}

void 功能窗体类::delete_record() {
    records::Message question = records::delete_question();
    // Asked before anything is touched, so a refusal leaves the bank and the shown record as they
    // were.
    if (!services_.dialogs.question(question.title, question.text)) return;
    show_record(records::delete_record(state_));
    // Deleting saves at once, after the record that follows is on screen; inserting, adding and
    // copying make no such call here.
    save_now();
}

// ---- reading

calc::SoilValues 功能窗体类::获取土壤化验值() {
    // Values come from the fields, not from the stored record. The texts go in soil_order_ order,
    // the same order in which show_record fills the fields, and soil_order_ may not hold more than
    // kSoilFieldCount names.
    std::array<std::string, 7> locations;
    for (size_t k = 0; k < 7; ++k) locations[k] = text_of(位置_[k]);
    std::array<std::string, records::kSoilFieldCount> texts;
    for (size_t i = 0; i < soil_order_.size(); ++i)
        texts[i] = soil_[soil_order_[i]]->text().toStdString();
    calc::SoilValues values = records::获取土壤化验值(crop_, locations, texts);
    // Only the field is given 6.0; the returned values still have no pH, so a caller has to handle
    // its absence itself.
    if (!values.pH) show_soil_text("pH", QStringLiteral("6.0"));
    return values;
}

}  // namespace ui
