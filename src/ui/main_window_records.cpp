// Main working window: showing soil records, moving among them, typing
// values, and the critical values of threshold mode.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "calc/numbers.h"
#include "records/critical_values.h"
#include "records/soil_entry.h"
#include "records/soil_records.h"
#include "ui/field_events.h"
#include "ui/main_window.h"

namespace ui {
namespace {

QString q(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<int>(s.size()));
}
std::string text_of(const QComboBox* box) {
    return box->currentText().toStdString();
}

}  // namespace

void 功能窗体类::bind_events() {
    connect(formula_buttons_[0], &QPushButton::clicked, this, [this] { 精准配方(); });
    connect(formula_buttons_[1], &QPushButton::clicked, this, [this] { 快捷配方(); });
    connect(formula_buttons_[2], &QPushButton::clicked, this, [this] { 施肥技术(); });
    connect(formula_buttons_[3], &QPushButton::clicked, this, [this] { 营养需求特点(); });
    connect(肥料形态_, &QComboBox::activated, this, [this](int) { 肥料形态_select(); });
    connect(养分含量_, &QComboBox::activated, this, [this](int) { 养分含量类型_select(); });

    for (int i = 0; i < calc::kBoxCount; ++i) {
        auto box = static_cast<calc::Box>(i);
        QComboBox* combo = 肥料_[static_cast<size_t>(i)];
        if (box == calc::Box::特种肥料) {
            connect(combo, &QComboBox::activated, this,
                    [this, combo](int k) { 特种肥料_select(combo->itemText(k).toStdString()); });
        } else {
            connect(combo, &QComboBox::activated, this,
                    [this, box](int) { fertilizer_select(box); });
        }
        FieldEvents::watch(有效_[static_cast<size_t>(i)])->on_return = [this, box] {
            content_enter(box);
        };
    }

    for (const auto& name : soil_order_) {
        FieldEvents* events = FieldEvents::watch(soil_[name]);
        events->on_focus_in = [this, name] { soil_focus_in(name); };
        events->on_key_release = [this, name] { soil_key_released(name); };
        events->on_return = [this, name] { soil_return(name); };
        if (name == "pH") events->on_focus_out = [this] { change_pH(); };
    }
    for (int k = 0; k < 7; ++k) {
        FieldEvents* events = FieldEvents::watch(位置_[static_cast<size_t>(k)]);
        events->on_focus_in = [this, k] { location_focus_in(k); };
        events->on_key_release = [this, k] { location_key_released(k); };
        events->on_return = [this, k] { tab_location(k); };
        connect(位置_[static_cast<size_t>(k)], &QComboBox::activated, this,
                [this, k](int) { 筛选(k); });
    }

    FieldEvents::watch(当前记录_)->on_return = [this] { to_current_record(); };
    const std::vector<std::function<void()>> moves = {
        [this] { first_one(); },     [this] { 上一地点(); },         [this] { 下一地点(); },
        [this] { last_one(); },      [this] { insert_newrecord(); }, [this] { add_newrecord(); },
        [this] { delete_record(); }, [this] { copy_to_newrecord(); }};
    for (size_t i = 0; i < nav_buttons_.size(); ++i)
        connect(nav_buttons_[i], &QPushButton::clicked, this, moves[i]);
}

// ---- showing

void 功能窗体类::set_red(QLineEdit* field, bool red) {
    QPalette palette = field->palette();
    palette.setColor(QPalette::Text, red ? Qt::red : Qt::black);
    field->setPalette(palette);
}

void 功能窗体类::set_counter(std::int64_t index, std::size_t count) {
    当前记录_->setText(q(records::counter_text(index, count)));
}

void 功能窗体类::show_record(std::int64_t record_index) {
    records::ShownRecord shown = records::record_to_show(state_, record_index);
    if (auto display = records::fill_value(state_, shown.record)) {
        for (size_t k = 0; k < 7; ++k) 位置_[k]->setEditText(q(display->locations[k]));
        for (size_t i = 0; i < soil_order_.size(); ++i) {
            QLineEdit* field = soil_[soil_order_[i]];
            field->setText(q(display->fields[i].text));
            if (display->fields[i].colour != records::Colour::unchanged)
                set_red(field, display->fields[i].colour == records::Colour::red);
        }
    }
    当前记录_->setText(q(shown.counter));
    目标产量_->setFocus();
    目标产量_->lineEdit()->selectAll();
    目标产量_->lineEdit()->end(false);
    目标产量_->lineEdit()->selectAll();
    threshold_ = 0;
    肥料选择(text_of(肥料形态_), text_of(养分含量_), pH_or_6());
}

// ---- moving

void 功能窗体类::first_one() {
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
    if (!jump) return;
    if (jump->warning) services_.dialogs.error(jump->warning->title, jump->warning->text);
    state_.current_record_index = jump->index;
    show_record(state_.current_record_index);
}

void 功能窗体类::insert_newrecord() {
    show_record(records::insert_newrecord(state_));
}

void 功能窗体类::add_newrecord(int button_index) {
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
    if (!services_.dialogs.question(question.title, question.text)) return;
    show_record(records::delete_record(state_));
}

// ---- reading

calc::SoilValues 功能窗体类::获取土壤化验值() {
    std::array<std::string, 7> locations;
    for (size_t k = 0; k < 7; ++k) locations[k] = text_of(位置_[k]);
    std::array<std::string, records::kSoilFieldCount> texts;
    for (size_t i = 0; i < soil_order_.size(); ++i)
        texts[i] = soil_[soil_order_[i]]->text().toStdString();
    calc::SoilValues values = records::获取土壤化验值(crop_, locations, texts);
    if (!values.pH) soil_["pH"]->setText(QStringLiteral("6.0"));
    return values;
}

// ---- typing

void 功能窗体类::soil_focus_in(const std::string& field) {
    value_in_ = records::field_value(soil_[field]->text().toStdString());
}

void 功能窗体类::soil_key_released(const std::string& field) {
    const records::SoilField* definition = records::find_soil_field(crop_, field);
    if (!definition) return;
    records::Colour colour = records::soil_field_out(
        state_, *definition, soil_[field]->text().toStdString(), value_in_, threshold_ == 1);
    if (colour != records::Colour::unchanged) set_red(soil_[field], colour == records::Colour::red);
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
    value_in_ = text_of(位置_[static_cast<size_t>(level)]);
}

void 功能窗体类::location_key_released(int level) {
    auto k = static_cast<size_t>(level);
    records::location_field_out(state_, records::kLocationFields[k], text_of(位置_[k]), value_in_);
}

// ---- critical values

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
    for (QComboBox* box : 位置_) box->setEditText(QString());
    for (size_t i = 0; i < soil_order_.size(); ++i) {
        QLineEdit* field = soil_[soil_order_[i]];
        field->setText(q((*values)[i]));
        set_red(field, true);
    }
    当前记录_->clear();
}

}  // namespace ui
