// Where a plot's soil stands against the crop's critical values ("临界养分"):
// one bar per nutrient for the report's soil chart, in the order of the main
// window's fields, and the pH and organic matter as a line of text.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "calc/json.h"

namespace calc {

struct SoilValues;

// One nutrient with both a soil value and a critical value.
struct NutrientBar {
    std::string label;  // the main window's label, e.g. "水解性氮"
    std::string unit;   // e.g. "㎎/㎏"
    double value = 0;
    double critical = 0;  // above 0

    // The value as a share of the critical value (1: at the critical value).
    double share() const { return value / critical; }
    // The value is at or below the critical value: the main window marks
    // it red.
    bool short_of() const { return value <= critical; }
    bool operator==(const NutrientBar&) const = default;
};

struct SoilStatus {
    std::vector<NutrientBar> bars;
    std::optional<double> pH;
    double 有机质 = 0;  // g/kg; 0 when the record has none

    // "pH 5.6，有机质 11.2 g/㎏", leaving out what the record lacks.
    std::string summary() const;
};

// The line of a report and a card that names the nutrient values taken as 0
// because their fields were blank: "以下化验值为空，按0计算：有效钼、有效钴";
// empty when there are none.
std::string blank_values_line(const std::vector<std::string>& names);

// The soil values of a formula against the critical values of `crop` in the
// data bank. A nutrient gets a bar when its value is above 0 (a field that
// shows no value reads as 0) and the crop's critical value under its key is
// a number above 0. Of cobalt and silicon only the one the crop's window
// shows counts: cobalt for "花生" and "大豆", silicon for every other crop.
SoilStatus soil_status(const SoilValues& soil, const std::string& crop, const Json& bank);

}  // namespace calc
