// The summary workbook of a batch of formulas: one row per plot with its
// place and area, the formula, and for each kind of fertilizer the one
// applied and its amounts per mu and per hectare; a plot that stopped shows
// why. Its sheet "用肥总量" (totals_sheet) sums the fertilizers by township.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "calc/formula.h"
#include "calc/json.h"
#include "report/totals.h"

namespace report {

// One plot of the batch as the summary sees it.
struct SummaryPlot {
    std::size_t position = 0;                       // 1 for the first plot of the batch
    const calc::Json* id = nullptr;                 // the plot's own id, when it has one
    const calc::FormulaInput* input = nullptr;      // null when the input was unusable
    const calc::FormulaOutcome* outcome = nullptr;  // null when the input was unusable
    std::string unusable;                           // why the input could not be used
    const calc::Json* bank = nullptr;               // the data bank the formula used
    std::optional<double> area;                     // mu, of its soil record (record_area)
};

// The column names, in the order of summary_row's cells.
calc::Json summary_header();

// The row of one plot: numbers as numbers, texts as texts, nothing where a
// fertilizer is not applied.
calc::Json summary_row(const SummaryPlot& plot);

// A fertilizer row's text of the formula table read back: the fertilizer's
// name, and its amounts per mu and per hectare as the report shows them
// (kg, or litres for a liquid form).
struct Dose {
    std::string name;
    double per_mu = 0;
    double per_hectare = 0;
};
std::optional<Dose> dose_of(const std::string& row_text);

// The fertilizers of a completed formula per mu, as the summary reads them
// from its table, the organic manure left out (the farm's own, not
// ordered); litres in a liquid form, but for the pH-lowering phosphate urea.
std::vector<PerMu> fertilizer_amounts(const calc::FormulaResult& result,
                                      const std::string& 肥料形态);

}  // namespace report
