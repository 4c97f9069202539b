#include "records/soil_export.h"

#include <algorithm>
#include <cmath>

#include "calc/numbers.h"
#include "formats/table.h"
#include "geo/plot.h"

namespace records {

namespace {

const calc::Json* soil_list(const calc::Json& bank) {
    if (!bank.is_object()) return nullptr;
    auto list = bank.find("土壤养分");
    return list == bank.end() || !list->is_array() ? nullptr : &*list;
}

calc::Json plot_cell(const calc::Json& record, std::string_view field) {
    auto it = record.find(field);
    if (it == record.end()) return "";
    if (!geo::is_number_field(field)) return geo::text_of_value(*it);
    std::optional<double> number;
    if (it->is_number())
        number = it->get<double>();
    else if (it->is_string())
        number = calc::parse_real(it->get_ref<const std::string&>());
    if (!number || !std::isfinite(*number)) return "";
    return *number;
}

}  // namespace

std::vector<std::string_view> plot_fields_held(const calc::Json& bank) {
    std::vector<std::string_view> held;
    const calc::Json* list = soil_list(bank);
    if (!list) return held;
    for (std::string_view field : geo::kPlotFields)
        if (std::any_of(list->begin(), list->end(), [field](const calc::Json& record) {
                return record.is_object() && record.contains(field) &&
                       plot_cell(record, field) != "";
            }))
            held.push_back(field);
    return held;
}

calc::Json export_table(calc::Json& bank) {
    calc::Json table = calc::Json::array();
    calc::Json names = calc::Json::array();
    for (std::string_view column : kExportColumns) names.push_back(std::string(column));
    const std::vector<std::string_view> plot = plot_fields_held(bank);
    for (std::string_view column : plot) names.push_back(std::string(column));
    table.push_back(std::move(names));

    if (!bank.is_object()) return table;
    auto list = bank.find("土壤养分");
    if (list == bank.end() || !list->is_array()) return table;
    for (calc::Json& record : *list) {
        calc::Json row = calc::Json::array();
        for (std::size_t c = 0; c < kExportColumns.size(); ++c) {
            auto value =
                record.is_object() ? record.find(std::string(kExportColumns[c])) : record.end();
            if (!record.is_object() || value == record.end()) {
                row.push_back("");
                continue;
            }
            if (c >= kFirstNumericExportColumn) {
                formats::read_number(*value);
                if (!value->is_number_float()) *value = "";
            }
            row.push_back(*value);
        }
        for (std::string_view field : plot)
            row.push_back(record.is_object() ? plot_cell(record, field) : calc::Json(""));
        table.push_back(std::move(row));
    }
    return table;
}

}  // namespace records
