// The grade chart of the soil summary: one horizontal bar per area, cut into
// the shares of the plots in each grade, the first grade on the left. A
// native chart of the document, drawn by the word processor from its values.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "calc/soil_grades.h"
#include "formats/docx.h"

namespace report {

struct GradeChartRow {
    std::string label;                // the area, "大店镇"
    std::vector<std::size_t> counts;  // plots per grade
    bool bold = false;                // the row of all plots
    std::size_t total() const;
};

// The colours of a scale's grades, from the first: a falling scale runs
// from dark green (一级) through yellow to red (the lowest grade); a rising
// one (pH) from red (strongly acid) through yellow and green to blue.
std::vector<unsigned> grade_colours(const calc::GradeScale& scale);

// The chart the text width wide: one bar per row, the rows as categories
// (the area and its plots, "大店镇（35个）", or "大店镇（无化验值）"), one
// series of plots per grade in its colour, stacked to the whole; a grade's
// share is written on its part of the bar where there is room for it.
// `description` is its alternative text.
formats::docx::Chart grade_chart(const calc::GradeScale& scale,
                                 const std::vector<GradeChartRow>& rows,
                                 const std::string& description);

}  // namespace report
