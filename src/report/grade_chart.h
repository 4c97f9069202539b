// The grade chart of the soil summary: one horizontal bar per area, cut into
// the shares of the plots in each grade, the first grade on the left. Drawn
// with QPainter into an image, which needs a QGuiApplication for the text.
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

// Where the chart puts things, in pixels of the image.
struct GradeChartGeometry {
    int width = 0, height = 0;
    int bar_left = 0;  // x where every bar starts
    int bar_width = 0;
    int first_row = 0;  // y of the first bar's top
    int row_pitch = 0;
    int bar_height = 0;
    int bar_top(std::size_t row) const { return first_row + static_cast<int>(row) * row_pitch; }
};
GradeChartGeometry grade_chart_geometry(const calc::GradeScale& scale, std::size_t rows);

// The chart as a picture the text width wide; `description` is its
// alternative text.
formats::docx::Picture grade_chart_picture(const calc::GradeScale& scale,
                                           const std::vector<GradeChartRow>& rows,
                                           const std::string& description);

}  // namespace report
