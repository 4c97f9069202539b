// The soil records as the table of the export workbook "耕地参数表.xlsx"
// (written by formats::write_xlsx).
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "calc/json.h"

namespace records {

// The workbook's columns, in order; the seventeen from "氮" on are numbers.
inline constexpr std::array<std::string_view, 24> kExportColumns = {
    "省", "市", "县", "乡", "村", "屯", "地块", "氮", "磷", "钾",     "钙", "镁",
    "硫", "硼", "钼", "铁", "锌", "铜", "锰",   "氯", "钴", "有机质", "pH", "硅"};
inline constexpr std::size_t kFirstNumericExportColumn = 7;

// The plot fields (geo::kPlotFields) that some record of the data bank
// holds, a value that is not blank, in that order.
std::vector<std::string_view> plot_fields_held(const calc::Json& bank);

// The export table: the column names, then one row per soil record in list
// order, each holding the record's value of the column or "" when it lacks
// the field. A numeric column's value becomes a real number, or "" when it
// does not read as one, and is written back into the record too. After the
// 24 columns, those of plot_fields_held: a data bank whose records hold none
// gives the 24 columns alone. Their values are not written back: 经度, 纬度
// and 面积 a real number or "", 农户 and 样品编号 their text.
calc::Json export_table(calc::Json& bank);

// The rows of export_table given one at a time to `each`, the names first,
// without holding the table; stops when `each` returns false. Returns how
// many rows there are (the names and the records), whether or not all were
// given.
std::size_t export_rows(calc::Json& bank, const std::function<bool(calc::Json&)>& each);

// The export table written as the workbook at `path` (formats::XlsxStream)
// a row at a time. Returns "" on success, else why nothing was written;
// `cells_cut` is set to the number of texts cut to a cell's limit.
std::string write_export_workbook(calc::Json& bank, const std::string& path,
                                  std::size_t& cells_cut);

}  // namespace records
