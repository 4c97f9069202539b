// The records table of the main window ("记录列表"): its columns and what
// each cell shows of a soil record.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "calc/json.h"

namespace records {

struct TableColumn {
    enum class Kind { number, place, plot, soil };
    Kind kind = Kind::number;
    std::string title;        // the header: "序号", "乡", "面积(亩)", "有效磷\n(㎎/㎏)"
    std::string key;          // the record's key; empty for 序号
    bool numeric = false;     // sorted by value: 序号, 面积, 经度, 纬度 and the soil values
    bool hides_zero = false;  // an element's 0 shows as an empty cell, as in the main window
};

// 序号 (the record's number as the main window counts it, from 1), the seven
// location levels, the five plot fields (样品编号, 农户, 面积(亩), 经度,
// 纬度), then the crop's sixteen soil value fields with their labels.
std::vector<TableColumn> table_columns(std::string_view crop);

// The cell of the record at `position` of the soil records: as the main
// window's fields show it (records::fill_value, records::plot_field_text).
std::string table_text(const calc::Json& record, std::size_t position, const TableColumn& column);

// A numeric column's value of a cell's text, for sorting: none for a blank
// or a text that is no number.
std::optional<double> table_number(std::string_view text);

// Whether `a` comes before `b` in a text column: runs of digits compared as
// numbers ("岭地2号" before "岭地10号"), everything else by code point.
bool text_before(std::string_view a, std::string_view b);

// The table's order of `rows` (positions in the bank's soil records) sorted
// by `column`: indices into `rows`, each cell's key computed once. Equal keys
// keep the order of `rows`; blank cells and, in a numeric column, texts that
// are no number come last in either direction.
std::vector<std::size_t> table_order(const calc::Json& bank, const std::vector<std::size_t>& rows,
                                     const TableColumn& column, bool descending);

}  // namespace records
