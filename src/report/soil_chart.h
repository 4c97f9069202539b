// The soil chart of the report: one horizontal bar per nutrient, its length
// the soil value as a share of the crop's critical value, red at or below
// it and green above, the critical value one line at 100 %. Drawn with
// QPainter into an image, which needs a QGuiApplication (the offscreen
// platform will do) for the text.
#pragma once

#include <string>
#include <vector>

#include "calc/soil_status.h"
#include "formats/docx.h"

namespace report {

// Where the chart puts things, in pixels of the image.
struct ChartGeometry {
    int width = 0, height = 0;
    int bar_left = 0;     // x of 0 %
    int bar_area = 0;     // pixels from 0 % to the axis' end
    double axis_max = 0;  // the share at the axis' end (1.5 to 3)
    int first_row = 0;    // y of the first bar's top
    int row_pitch = 0;
    int bar_height = 0;

    // x of a share; shares beyond the axis end at its end.
    int x_of(double share) const;
    int bar_top(size_t row) const { return first_row + static_cast<int>(row) * row_pitch; }
};

ChartGeometry chart_geometry(const calc::SoilStatus& status);

// The bar colours.
inline constexpr unsigned kShortColour = 0xD33A2C;   // at or below the critical value
inline constexpr unsigned kEnoughColour = 0x3C9A48;  // above it

// The chart as a picture of the report: a PNG the text width wide.
formats::docx::Picture soil_chart_picture(const calc::SoilStatus& status);

// The section "土壤养分状况": heading, the chart and the line with pH and
// organic matter; nothing when the status has no bars.
void append_soil_section(std::vector<formats::docx::Block>& body, const calc::SoilStatus& status);

}  // namespace report
