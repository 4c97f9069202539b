// An import checked before anything is stored: every data row of the file
// matched against the data bank's records by sample number or place, its
// values, coordinates and area checked, and a status for each, with the rows
// to look at twice marked 存疑 besides; the unit slips of whole columns
// converted, and coordinates that read right only swapped exchanged, when
// the user asks; then what the user chose, stored in one step.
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

// What a row is against the data bank, or that it cannot be stored. Whether
// its values are plausible is told apart (`ReviewRow::suspect`).
enum class RowStatus : unsigned char {
    new_plot,  // "新地块": no record has the row's place
    retest,    // "复测": a record has it (the last one is matched)
    same,      // "相同": a record at that place holds the same values
    error,     // "有误": cannot be stored as it stands
};
inline constexpr std::size_t kRowStatusCount = 4;

// "新地块", "复测", "相同", "有误".
std::string_view status_text(RowStatus status);

// The mark of a row with a plausibility finding.
inline constexpr std::string_view kSuspectText = "存疑";

struct RowProblem {
    // The value's name ("有机质"), or "地点", or "化验值", or a plot field
    // ("经度", "面积", "样品编号"), or "坐标" for both coordinates.
    std::string field;
    std::string text;    // the cell's text as the file holds it
    std::string reason;  // a sentence for the user
    bool error = false;  // 有误 rather than a plausibility finding (存疑)
};

// A value of the row converted from a unit slip: what the file held.
struct ConvertedValue {
    unsigned char value = 0;  // position in kSoilValues
    calc::Json from;
};

struct ReviewRow {
    std::size_t row = 0;  // as the file shows it
    RowStatus status = RowStatus::new_plot;
    // A plausibility finding among the problems (a value outside its usual
    // range, a place given twice in the file, no place, no soil value, a
    // point outside China, a re-test far from its record): the row keeps its
    // status and is stored only when the user accepts it.
    bool suspect = false;
    // The record matched: among the records with the row's sample number
    // when some have it, else among those at the row's place, the last one
    // (复测, and 有误 rows with a match), or the one holding the same values
    // (相同).
    std::optional<std::size_t> match;
    // Positions in kSoilValues of the values the file gives that differ from
    // the matched record's.
    std::vector<unsigned char> changed;
    std::vector<RowProblem> problems;
    std::vector<ConvertedValue> converted;
    bool swapped = false;  // its 经度 and 纬度 were exchanged (swap_coordinates)
};

// How the file was read: where each field came from, and what was left.
struct ReadSummary {
    struct Field {
        std::string field;   // "氮"
        std::string column;  // "C列「碱解氮」", or empty when no column gave it
    };
    std::vector<Field> fields;  // the 26 fields, in the record's order
    // The plot fields the file gives, in geo::kPlotFields' order; an area
    // in hectares says so: "D列「面积(公顷)」，公顷×15换算为亩".
    std::vector<Field> plot_fields;
    std::vector<std::string> unused_columns;  // "F列「备注」"
    // Said first, in plain words, when the file names no place or fewer
    // than three soil values.
    std::vector<std::string> warnings;
};

// A column of which some values read as a unit slip the program converts.
struct SlipColumn {
    const UnitConversion* conversion = nullptr;  // in kUnitConversions
    std::size_t rows = 0;                        // values that read so, or were converted
    bool converted = false;
};

// The rows whose coordinates read right only with 经度 and 纬度 exchanged.
struct CoordinateSwap {
    std::size_t rows = 0;  // that read so, or were exchanged
    bool swapped = false;
};

struct ImportReview {
    // The records as read (converted where asked), their row numbers and
    // columns.
    ImportOutcome read;
    std::vector<ReviewRow> rows;  // one per record read
    ReadSummary summary;
    std::array<std::size_t, kRowStatusCount> counts{};
    std::size_t suspects = 0;  // rows marked 存疑, whatever their status
    // In the order of kUnitConversions.
    std::vector<SlipColumn> slips;
    CoordinateSwap swap;
    bool matched = false;  // the rows were matched against a data bank
};

// Checks the records read; with `soil_records` (the data bank's "土壤养分")
// also matches them by place, else a row is 新地块 or 有误. The record
// values are tidied as they would be stored: a cell holding only blanks
// becomes "".
ImportReview review_import(ImportOutcome read, const calc::Json* soil_records);

// Converts the values of the column of `review.slips[slip]` that read as
// its slip into the main window's unit, or with `on` false gives them back
// the file's values, and checks and matches every row again against
// `soil_records` (the list given to `review_import`). The rows, their count
// and order stay, so choices made for them keep.
void convert_slip(ImportReview& review, std::size_t slip, bool on, const calc::Json* soil_records);

// Every slip column of the review converted.
void convert_all_slips(ImportReview& review, const calc::Json* soil_records);

// Exchanges 经度 and 纬度 in the rows whose point lies outside China as
// given and inside exchanged, or with `on` false gives the exchanged rows
// back the file's order, and checks and matches every row again, as
// convert_slip does.
void swap_coordinates(ImportReview& review, bool on, const calc::Json* soil_records);

// How far a re-test may lie from its record's point before it is 存疑.
inline constexpr double kRetestDistanceMetres = 200;

// The stored form of a value: its text as a sheet shows it ("65", "0.8",
// "<0.01").
std::string cell_text(const calc::Json& value);

// What to do with the rows of a reviewed import.
enum class RetestChoice : unsigned char {
    add,     // a new record after the older ones: both tests are kept
    update,  // the matched record takes the values the file gives
};

struct ImportChoices {
    std::vector<RetestChoice> retest;  // per row; read for 复测 rows
    std::vector<char> accept;          // per row; read for rows marked 存疑
};

// Every 复测 row added as a new record; no row marked 存疑 accepted.
ImportChoices default_choices(const ImportReview& review);

struct ImportCounts {
    std::size_t added = 0;
    std::size_t updated = 0;
    std::size_t identical = 0;  // 相同 rows
    std::size_t left_out = 0;   // 有误 rows and rows marked 存疑 not accepted
};

// Whether a row is stored as chosen: a 新地块 or 复测 row not marked 存疑,
// or one marked 存疑 and accepted.
bool row_stored(const ImportReview& review, const ImportChoices& choices, std::size_t r);

// Stores what was chosen, in the file's order: 新地块 rows are appended;
// 复测 rows are appended or update their record as chosen; rows marked 存疑
// only when accepted. An update replaces the record's values and plot
// fields by those the file gives and keeps those the file leaves blank. When anything was stored
// the data-changed flag is raised and the current record index set to the last record added, else
// to the last one updated; otherwise nothing changes.
ImportCounts store_import(store::AppState& state, const ImportReview& review,
                          const ImportChoices& choices);

// "新增3条，更新1条，与已有记录相同未导入2条，未导入1条（有误，或存疑而未勾选）。"
std::string import_message(const ImportCounts& counts);

}  // namespace records
