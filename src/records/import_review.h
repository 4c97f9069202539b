// An import checked before anything is stored: every data row of the file
// matched against the data bank's records by place, its values checked, and
// a status for each; then what the user chose, stored in one step.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "calc/json.h"
#include "records/plausible_ranges.h"
#include "records/soil_import.h"
#include "store/app_state.h"

namespace records {

enum class RowStatus : unsigned char {
    new_plot,  // "新地块": no record has the row's place
    retest,    // "复测": a record has it (the last one is matched)
    same,      // "相同": a record at that place holds the same values
    error,     // "有误": cannot be stored as it stands
    suspect,   // "存疑": stored only when the user accepts it
};
inline constexpr std::size_t kRowStatusCount = 5;

// "新地块", "复测", "相同", "有误", "存疑".
std::string_view status_text(RowStatus status);

struct RowProblem {
    std::string field;   // the value's name ("有机质"), or "地点", or "化验值"
    std::string text;    // the cell's text as the file holds it
    std::string reason;  // a sentence for the user
    bool error = false;  // 有误 rather than 存疑
};

struct ReviewRow {
    std::size_t row = 0;  // as the file shows it
    RowStatus status = RowStatus::new_plot;
    // The record matched: the last one at the row's place (复测, and 存疑 or
    // 有误 rows with a place the data bank has), or the one holding the same
    // values (相同).
    std::optional<std::size_t> match;
    // Positions in kSoilValues of the values the file gives that differ from
    // the matched record's.
    std::vector<unsigned char> changed;
    std::vector<RowProblem> problems;
};

// How the file was read: where each field came from, and what was left.
struct ReadSummary {
    struct Field {
        std::string field;   // "氮"
        std::string column;  // "C列「碱解氮」", or empty when no column gave it
    };
    std::vector<Field> fields;                // the 26 fields, in the record's order
    std::vector<std::string> unused_columns;  // "F列「备注」"
    // Said first, in plain words, when the file names no place or fewer
    // than three soil values.
    std::vector<std::string> warnings;
};

struct ImportReview {
    ImportOutcome read;           // the records as read, their row numbers and columns
    std::vector<ReviewRow> rows;  // one per record read
    ReadSummary summary;
    std::array<std::size_t, kRowStatusCount> counts{};
    bool matched = false;  // the rows were matched against a data bank
};

// Checks the records read; with `soil_records` (the data bank's "土壤养分")
// also matches them by place, else a row is new, 有误 or 存疑. The record
// values are tidied as they would be stored: a cell holding only blanks
// becomes "".
ImportReview review_import(ImportOutcome read, const calc::Json* soil_records);

// The stored form of a value: its text as a sheet shows it ("65", "0.8",
// "<0.01").
std::string cell_text(const calc::Json& value);

// What to do with the rows of a reviewed import.
enum class RetestChoice : unsigned char {
    add,     // a new record after the older ones: both tests are kept
    update,  // the matched record takes the values the file gives
};

struct ImportChoices {
    std::vector<RetestChoice> retest;  // per row; read for rows with a match
    std::vector<char> accept;          // per row; read for 存疑 rows
};

// Every 复测 row added as a new record; no 存疑 row accepted.
ImportChoices default_choices(const ImportReview& review);

struct ImportCounts {
    std::size_t added = 0;
    std::size_t updated = 0;
    std::size_t identical = 0;  // 相同 rows
    std::size_t left_out = 0;   // 有误 rows and 存疑 rows not accepted
};

// Stores what was chosen, in the file's order: new places and accepted rows
// without a match are appended; 复测 rows (and accepted 存疑 rows with a
// match) are appended or update their record as chosen. An update replaces
// the record's values by those the file gives and keeps those the file
// leaves blank. When anything was stored the data-changed flag is raised
// and the current record index set to the last record added, else to the
// last one updated; otherwise nothing changes.
ImportCounts store_import(store::AppState& state, const ImportReview& review,
                          const ImportChoices& choices);

// "导入完成：新增3条，更新1条；相同未导入2条；未导入1条（有误或存疑未选）。"
std::string import_message(const ImportCounts& counts);

}  // namespace records
