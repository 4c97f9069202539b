#include "records/soil_entry.h"

#include "calc/formula_json.h"
#include "calc/json_access.h"
#include "calc/numbers.h"
#include "records/critical_values.h"
#include "records/soil_records.h"

namespace records {

namespace {

const Json kNothing;

const Json& value_of(const Json& record, std::string_view key) {
    const Json* value = calc::member(record, std::string(key));
    return value ? *value : kNothing;
}

// The value a field counts as when it shows this stored value.
Json shown_value(const Json& stored) {
    return field_value(calc::field_text(stored));
}

}  // namespace

std::optional<RecordDisplay> fill_value(store::AppState& state, const Json& record) {
    if (!critical_map(state)) return std::nullopt;
    remove_old_chlorine_keys(state);

    RecordDisplay display;
    for (std::size_t i = 0; i < kLocationFields.size(); ++i)
        display.locations[i] = calc::field_text(value_of(record, kLocationFields[i]));

    auto fields = soil_fields(state.current_crop);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const Json& value = value_of(record, fields[i].record_key);
        FieldDisplay& shown = display.fields[i];
        if (fields[i].kind != FieldKind::element) {
            // 有机质 and pH show what is stored, 0 included, in their colour.
            shown.text = calc::field_text(value);
            continue;
        }
        if (!value.is_number()) {
            shown.text = calc::field_text(value);
            continue;
        }
        const double v = value.get<double>();
        if (v != 0) shown.text = calc::field_text(value);
        if (auto critical = 获取临界养分值(state, fields[i].critical_key))
            shown.colour = v <= *critical ? Colour::red : Colour::black;
    }
    return display;
}

calc::SoilValues 获取土壤化验值(const std::string& crop,
                                const std::array<std::string, 7>& locations,
                                const std::array<std::string, kSoilFieldCount>& texts) {
    std::string 地点;
    for (const std::string& level : locations) 地点 += level;
    return calc::soil_values_of_texts(std::move(地点), texts, crop);
}

Json field_value(std::string_view text) {
    if (auto value = calc::parse_real(text)) return *value;
    return 0;
}

bool save_soil_data_input(store::AppState& state, std::string_view name, const Json& value) {
    state.data_change = 1;
    Json* record = record_at(state.data_bank_施肥, state.current_record_index);
    if (!record || !record->is_object()) return false;
    (*record)[std::string(name)] = value;
    return true;
}

Colour soil_field_out(store::AppState& state, const SoilField& field, std::string_view text,
                      const Json& value_in, bool threshold) {
    const Json v = field_value(text);
    if (threshold) {
        保存临界值(state, field.critical_key, v);
        return Colour::unchanged;
    }
    // Stored also when the record holds something else than the field shows,
    // as after typing back the value the field had on gaining focus.
    const Json* record = record_at(state.data_bank_施肥, state.current_record_index);
    const bool differs =
        v != value_in || (record && v != shown_value(value_of(*record, field.record_key)));
    if (differs && !save_soil_data_input(state, field.record_key, v)) return Colour::unchanged;
    if (field.kind == FieldKind::pH) return Colour::unchanged;
    auto critical = 获取临界养分值(state, field.critical_key);
    if (!critical) return Colour::unchanged;
    return v.get<double>() < *critical ? Colour::red : Colour::black;
}

void location_field_out(store::AppState& state, std::string_view field, std::string_view text,
                        const Json& value_in) {
    const Json typed = std::string(text);
    const Json* record = record_at(state.data_bank_施肥, state.current_record_index);
    const bool differs =
        typed != value_in || (record && calc::field_text(value_of(*record, field)) != text);
    if (differs) save_soil_data_input(state, field, typed);
}

}  // namespace records
