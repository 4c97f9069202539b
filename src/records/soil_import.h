// Reading soil records from tables: ".xlsx" and ".xls" workbooks, ".csv"
// files and ".txt" files holding a JSON list.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "calc/json.h"
#include "formats/progress.h"
#include "records/plot_columns.h"

namespace records {

// The reasons, beyond those of the readers (formats::reason), why a file
// gives no records, as the user reads them.
namespace import_reason {
inline constexpr const char* kind = "无法识别文件类型：文件名中应含有 .xlsx、.xls、.csv 或 .txt。";
inline constexpr const char* empty = "表中没有任何内容。";
inline constexpr const char* no_header = "表中没有列名行：没有哪一行的各格都有内容。";
inline constexpr const char* header_not_text = "列名行中有不是文字的格。";
inline constexpr const char* short_row = "有一行比列名行短，缺少要读取的列。";
inline constexpr const char* no_rows = "列名行下面没有数据行。";
inline constexpr const char* not_utf8 = "文件不是 UTF-8 文本。";
inline constexpr const char* not_list = "文件不是 JSON 列表。";
inline constexpr const char* no_objects = "JSON 列表中没有记录（对象）。";
inline constexpr const char* not_table = "数据不是由行组成的表。";
inline constexpr const char* too_deep = "文件中的 JSON 嵌套太深（超过 16 层）。";
}  // namespace import_reason

// The deepest nesting of lists and objects a ".txt" file may hold: the list,
// its records, and room for values far richer than a soil record's.
inline constexpr std::size_t kImportJsonDepth = 16;

struct ImportOutcome {
    calc::Json records = calc::Json::array();  // the soil records read, maybe none
    std::string reason;  // when there are none: a short sentence for the user saying why
    // How the file was read, for those who check it before storing.
    // For each record its row number as the file shows it: the sheet's row,
    // the CSV file's record (from 1, the column-name row counted), or the
    // position in a ".txt" list (from 1).
    std::vector<std::size_t> rows;
    // The column-name row's texts; none for a ".txt" list.
    std::vector<std::string> columns;
    // For each of the 26 soil record fields, the column it was taken from,
    // or -1; for a ".txt" list, 0 for a field that some record has.
    std::vector<std::ptrdiff_t> field_columns;
    // The columns of the plot fields (经度 … 样品编号) the file has; a record
    // holds those fields only when the file has them.
    PlotColumns plot;
    bool sheet = false;  // the file is a workbook: columns are lettered
};

// Reads a file of any of the four kinds, chosen by the first of ".xlsx",
// ".xls", ".csv" and ".txt" that the path contains. Line breaks at the end of
// the path are ignored. Never throws.
//
// Sheet cells are read as stored: numbers, texts (shared, inline and rich
// text), booleans as 1.0 and 0.0, formula cells as "=" and the formula,
// error cells as their text ("#DIV/0!"), and numbers with a date or time
// format as ISO text ("2024-05-01", "2024-05-01 08:30:00", "08:30:00").
ImportOutcome read_soil_file(const std::string& file_path, const formats::Progress& progress = {});

// Where the records of a file go, one at a time in the file's order, as
// stream_soil_file reads them.
struct RecordSink {
    // The records given so far are not the file's after all: drop them.
    std::function<void()> restart;
    // A record, which the sink takes (moves from) or leaves as it is: a
    // record left is filled again with the next row's values, its keys
    // kept.
    std::function<void(calc::Json& record)> add;
};

// Reads a file as read_soil_file does, giving each record to `sink` rather
// than to the outcome, whose `records` stays empty (`rows` has one number
// for each record). A ".xlsx" sheet's records are made as it is unpacked,
// so that the table is never held; those of the other kinds once the file
// has been read. When the outcome has a reason, the file gives no records:
// whatever `sink` was given is to be dropped. Never throws: what `sink`
// throws ends the read as a failure of the reader would.
ImportOutcome stream_soil_file(const std::string& file_path, const RecordSink& sink,
                               const formats::Progress& progress = {});

// A table file as the import reads it, before its rows become records: the
// column-name row's texts (found and checked as for the import), and every
// later row that is not empty, as long as the column-name row, with its
// row number as ImportOutcome::rows gives it. Cells are as the reader gave
// them, an empty cell "". A ".txt" list's columns are the keys of its
// objects in the order they first appear. Never throws; `reason` tells why
// there is no table.
struct TableRows {
    std::vector<std::string> columns;
    std::vector<std::vector<calc::Json>> rows;
    std::vector<std::size_t> row_numbers;
    bool sheet = false;
    std::string reason;
};
TableRows read_table_rows(const std::string& file_path, const formats::Progress& progress = {});

// The records of read_soil_file.
calc::Json 获取数据(const std::string& file_path);

// A table (a list of rows, each a list of cells) whose first row is the
// column-name row, made into soil records: for every later row a record with
// the 26 soil record fields, each taken from the first column, from the left,
// whose name contains the field's name, and read as a number where it reads
// as one; a field with no such column gets "". Then the plot fields of the
// columns find_plot_columns knows, as plot_value reads them. A list whose first element is
// an object is returned unchanged, and an empty list gives an empty list.
// Throws std::runtime_error (with the reason for the user) when a column
// name is not a text, a mapped column lies beyond the end of a row, or the
// table is not a list of lists.
calc::Json data_list_to_line_dict(const calc::Json& rows);

// Reads a CSV file (UTF-8, or GB18030 when the bytes are not UTF-8; comma
// separated, double-quote quoting; a byte order mark is skipped) into rows of
// cells, each cell a real number where it reads as one, else its text. A
// line without any cell gives an empty row. Throws std::runtime_error (with
// the reason for the user) when the file cannot be read or decoded.
calc::Json csv_to_list(const std::string& csv_file);
// The same reader under its second name.
inline calc::Json csv_to_list1(const std::string& csv_file) {
    return csv_to_list(csv_file);
}

}  // namespace records
