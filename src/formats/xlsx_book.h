// The parts of the .xlsx workbooks the writer makes (xlsx_writer.h), as
// spreadsheet programs read them: the fixed parts, those that name the
// sheets, and a sheet's XML made a cell at a time. Not for use outside the
// writer.
#pragma once

#include <cstddef>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace formats::xlsx_book {

inline constexpr const char* kDeclaration =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

std::string content_types_part(std::size_t sheets);
std::string package_relationships_part();
std::string workbook_relationships_part(std::size_t sheets);
std::string workbook_part(const std::vector<std::string>& sheet_names);
std::string theme_part();
std::string styles_part();
// The document's properties: created and modified at `when` (UTC).
std::string core_part(std::time_t when);
std::string app_part(const std::vector<std::string>& sheet_names);

// A column's width, in the widths of a digit, from the first column 0.
struct Column {
    std::size_t column = 0;
    double width = 0;
};

// The sheet's XML up to its data: the range of its cells (rows and columns
// from 0; none: an empty sheet), whether it is the first sheet (the one
// selected), its columns' widths.
struct Extent {
    std::size_t first_row = 0, last_row = 0, first_column = 0, last_column = 0;
    bool empty = true;
};
std::string sheet_head(const Extent& extent, bool first_sheet, const std::vector<Column>& columns);
// What follows the rows: "</sheetData>" and the rest when the sheet has rows
// (the first row follows "<sheetData>"), else "<sheetData/>" and the rest.
std::string sheet_tail(bool rows);

// The name of column `column` (from 0): "A", …, "Z", "AA", ….
std::string column_name(std::size_t column);

// A cell of the row `row_text` (its number from 1 as text) appended to
// `out`: a text (inline), a number, a truth value.
void append_text_cell(std::string& out, std::string_view column, std::string_view row_text,
                      std::string_view text);
void append_number_cell(std::string& out, std::string_view column, std::string_view row_text,
                        double number);
void append_boolean_cell(std::string& out, std::string_view column, std::string_view row_text,
                         bool value);

}  // namespace formats::xlsx_book
