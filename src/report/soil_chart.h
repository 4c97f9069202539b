// The soil chart of the report: one upright bar per nutrient, its height
// the soil value as a share of the crop's critical value, red at or below
// it and green above, and the critical value as a line at 100 %. A native
// chart of the document, drawn by the word processor from its values.
#pragma once

#include <string>
#include <vector>

#include "calc/soil_status.h"
#include "formats/docx.h"

namespace report {

// The share at the value axis' end: the next half above the longest bar,
// between 1.5 and 3; longer bars run to the end.
double soil_axis_max(const calc::SoilStatus& status);

// The bar colours, and the names their series have in the legend.
inline constexpr const char* kShortColour = "D33A2C";   // at or below the critical value
inline constexpr const char* kEnoughColour = "3C9A48";  // above it
inline constexpr const char* kShortName = "不高于临界值";
inline constexpr const char* kEnoughName = "高于临界值";
inline constexpr const char* kCriticalName = "临界值";

// The chart the text width wide: the nutrients with their units as
// categories ("水解性氮\n㎎/㎏"); the shares as two series of bars, the short
// ones and the others (a nutrient has a value in one of them), each
// labelled with its value ("72.0"), in the middle of a short bar and above
// the others; the critical value as a line of 1 (100 %) at every nutrient.
formats::docx::Chart soil_chart(const calc::SoilStatus& status);

// The section "土壤养分状况": heading, the chart and the line with pH and
// organic matter; nothing when the status has no bars.
void append_soil_section(std::vector<formats::docx::Block>& body, const calc::SoilStatus& status);

}  // namespace report
