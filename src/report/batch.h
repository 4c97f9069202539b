// Many formulas at once: one formula input per plot, computed on several
// threads, with a result line per plot in input order, a document per
// completed plot (the report, made unique by name within a folder) and one
// summary workbook.
#pragma once

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "calc/formula.h"
#include "calc/json.h"

namespace report {

// One plot: the "input" object of the command line's formula document
// (README, `formula`), given as JSON text or as the object itself. An "id"
// in it is carried to the result line and the summary.
struct BatchItem {
    std::string text;                 // JSON text of the input object
    std::optional<calc::Json> input;  // or the object itself; `text` is then unused
    std::string unusable;             // why the source could not read it
    // The plot's tests in the data bank it came from, for its report, when
    // the source knows them and the plot was tested more than once.
    std::optional<calc::PlotTests> 历次化验;
};

// The next plot, or no value at the end. Called by one thread at a time.
using BatchSource = std::function<std::optional<BatchItem>()>;

// Records of a data bank as a batch's plots, copied at once, so that the
// batch reads nothing of the data bank it came from: `bank` is the data bank
// without its soil records; `source` gives for each position of `positions`
// the input `common` with the record ("soil") and its number as the main
// window counts it ("id", from 1), and the plot's tests for its report.
struct RecordBatch {
    calc::Json bank;
    BatchSource source;
};
RecordBatch record_batch(const calc::Json& bank, const std::vector<std::size_t>& positions,
                         const calc::Json& common);

// A file written for each completed plot: its name (made unique within the
// folder) and its bytes.
struct BatchFile {
    std::string name;
    std::string bytes;
};
struct BatchDocument {
    std::filesystem::path folder;
    // Called on the worker threads, at the same time for different plots;
    // `bank` is that thread's copy of the data bank.
    std::function<BatchFile(const calc::FormulaResult&, const calc::Json& bank)> make;
};

// The report of each plot, as the formula buttons save it, into `folder`.
// The output time is taken when each report is made.
BatchDocument report_documents(std::filesystem::path folder, std::string app_name,
                               std::string version_number);

struct BatchOptions {
    int jobs = 1;  // threads
    std::vector<BatchDocument> documents;
    std::filesystem::path summary;  // the summary workbook; empty for none
    // Called in input order, one plot at a time: the plot's result line (no
    // line break), and for an unusable plot its position (from 1) and why.
    std::function<void(std::string_view line)> on_line;
    std::function<void(std::size_t position, const std::string& reason)> on_unusable;
    // Changes each input object (with its soil record in "soil" when it
    // named one by "record") before it is read; called on the worker threads.
    std::function<void(calc::Json& input)> adjust_input;
    // Called in input order, one plot at a time, for each plot whose input
    // could be read: its position (from 1), the input object as read, the
    // input and the outcome.
    std::function<void(std::size_t position, const calc::Json& object,
                       const calc::FormulaInput& input, const calc::FormulaOutcome& outcome)>
        on_outcome;
};

// Shared with the thread that watches the batch.
struct BatchControl {
    std::atomic<bool> cancel{false};   // take no further plots
    std::atomic<std::size_t> done{0};  // plots finished, in input order
};

// A file that could not be written, and why.
struct BatchFailure {
    std::string path;
    std::string reason;
};

struct BatchTotals {
    std::size_t completed = 0, stopped = 0, unusable = 0;
    std::size_t written = 0;  // documents written
    // The first few files that could not be written, and how many there were.
    std::vector<BatchFailure> failures;
    std::size_t failed = 0;
    bool summary_written = false;
    std::size_t summary_cells_cut = 0;  // texts cut at a cell's limit (formats::write_xlsx)
    // Of the summary's totals: the completed plots with an area, and those
    // without one, left out of the totals.
    std::size_t area_plots = 0, without_area = 0;
    bool cancelled = false;  // plots were left out
    // The source failed: the plot it was reading is unusable, and the
    // plots after it were not read.
    bool source_failed = false;
};

// Runs the batch on the data bank `bank` (an object; "record" positions of
// the inputs refer to its "土壤养分"). Each plot is computed against the
// data bank as given, as `ardavel-cli formula` would compute it alone: a
// technique text that one formula adds is not seen by the next. `bank` is
// only read, and must not change while the batch runs.
BatchTotals run_batch(const calc::Json& bank, const BatchSource& source,
                      const BatchOptions& options, BatchControl* control = nullptr);

}  // namespace report
