#include "records/record_table.h"

#include "calc/formula_json.h"
#include "calc/numbers.h"
#include "geo/plot.h"
#include "records/locations.h"
#include "records/plot_entry.h"
#include "records/soil_fields.h"

namespace records {

std::vector<TableColumn> table_columns(std::string_view crop) {
    using Kind = TableColumn::Kind;
    std::vector<TableColumn> columns;
    columns.push_back({Kind::number, "序号", "", true, false});
    for (std::string_view level : kLocationFields)
        columns.push_back({Kind::place, std::string(level), std::string(level), false, false});
    for (std::string_view field : geo::kPlotFields) {
        std::string title(field);
        if (field == geo::kArea) title += "(亩)";
        columns.push_back(
            {Kind::plot, std::move(title), std::string(field), geo::is_number_field(field), false});
    }
    for (const SoilField& field : soil_fields(crop))
        columns.push_back({Kind::soil, std::string(field.label), std::string(field.record_key), true,
                           field.kind == FieldKind::element});
    return columns;
}

std::string table_text(const calc::Json& record, std::size_t position, const TableColumn& column) {
    switch (column.kind) {
        case TableColumn::Kind::number:
            return std::to_string(position + 1);
        case TableColumn::Kind::plot:
            return plot_field_text(record, column.key);
        case TableColumn::Kind::place:
        case TableColumn::Kind::soil:
            break;
    }
    if (!record.is_object()) return {};
    auto it = record.find(column.key);
    if (it == record.end()) return {};
    if (column.hides_zero && it->is_number() && it->get<double>() == 0) return {};
    return calc::field_text(*it);
}

std::optional<double> table_number(std::string_view text) {
    return calc::parse_real(text);
}

}  // namespace records
