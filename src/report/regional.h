// Regional formulas for many plots: each plot's precise formula (solid
// form) computed as the batch computes it, its need of N, P₂O₅ and K₂O, the
// grades designed for them (or the grades given), and each plot's grade,
// rate and top-up. The command line prints the outcome as JSON; the window
// and the command line write the regional report, the workbook and the
// farmer's cards from it (regional_report.h).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "calc/json.h"
#include "geo/coordinates.h"
#include "regional/blend.h"
#include "regional/grades.h"
#include "regional/plan.h"
#include "report/batch.h"
#include "report/cards_book.h"

namespace report {

// One input line.
struct RegionalPlot {
    std::size_t line = 0;  // from 1
    std::string 地点;
    std::string 乡, 村;                // of the soil record, for the report's tables
    PlaceLevels levels;                // of the soil record, for the order of the cards
    std::optional<double> 面积;        // mu, from the soil record (record_area)
    std::optional<geo::LonLat> point;  // where the soil record lies (geo::position_of)
    // The formula stopped, or the plot's N, P or K was not measured
    // (regional::unmeasured_stop; then `unmeasured` too).
    std::optional<calc::FormulaStop> stop;
    bool unmeasured = false;
    std::string unusable;  // the line could not be read, and why
    regional::PlotNeed need;
    regional::PlotPlan plan;
    // The formula, without its texts, when cards are wanted.
    std::optional<calc::FormulaResult> formula;

    bool served() const { return !stop && unusable.empty(); }
};

struct RegionalGrade {
    regional::Grade grade{};
    regional::Blend blend;
    std::size_t plots = 0;  // plots it serves
};

struct RegionalSettings {
    regional::RegionalOptions options;
    std::string 作物 = "花生";   // whose chlorine sensitivity the blends respect
    int jobs = 1;                // threads for the formulas and the design
    bool keep_formulas = false;  // keep each plot's formula, for its card
};

struct RegionalOutcome {
    std::vector<RegionalGrade> grades;
    std::vector<RegionalPlot> plots;  // in input order
    double need_total = 0;            // kg of N + P₂O₅ + K₂O per mu, summed over the plots
    double top_up_total = 0;
    double coverage = 0;                                // 1 − top_up_total ÷ need_total
    std::size_t served = 0, stopped = 0, unusable = 0;  // stopped: the unmeasured too
    std::size_t unmeasured = 0;
    std::string note;  // why there are fewer grades than asked
    // Why there is no regional formula: no plot served, no grade designed,
    // or a plot that no grade serves. The plots are listed all the same,
    // each with its stop, its error or "grade" null; nothing is written.
    std::string failure;
    bool cancelled = false;
};

// The grade that serves a plot, or null (a plot not served, or one that no
// grade could serve).
const RegionalGrade* grade_of(const RegionalOutcome& outcome, const RegionalPlot& plot);

// Why no report, workbook or card may be made of the outcome (its failure,
// or a plot served without a grade), or empty.
std::string regional_unwritable(const RegionalOutcome& outcome);

// Why the options cannot be used with this data bank (grades given that
// are not admissible, with the reason), or empty.
std::string regional_options_problem(const calc::Json& bank, const RegionalSettings& settings);

// Reads the plots from `source` (the batch's input objects; each is
// computed as the precise formula in the solid form, whatever it says),
// designs or assigns the grades and plans every plot. `control` cancels
// (then nothing but `cancelled` is set) and counts the formulas done.
RegionalOutcome run_regional(const calc::Json& bank, const BatchSource& source,
                             const RegionalSettings& settings, BatchControl* control = nullptr);

// The outcome as the command line prints it: {"grades", "plots",
// "need_total", "top_up_total", "coverage", "未计面积地块数"}; a plot that
// no grade serves has "grade", "每亩用量" and "top_up" null. Every plot has
// its "面积" (null without one); each grade its "总吨数", the tonnes of it
// over the plots it serves that have an area (null when it serves plots
// and none has an area); "未计面积地块数" counts the plots with a grade
// and no area, left out of those tonnes.
calc::Json regional_json(const RegionalOutcome& outcome);

}  // namespace report
