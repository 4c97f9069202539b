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

// What a formula's report and card say of the soil values, above the table.
struct SoilNotes {
    // The N, P and K fields that held no value, taken as 0 ("水解性氮" …).
    std::vector<std::string> 空值;
    // The secondary and trace nutrients of the crop's window that the
    // laboratory did not test (blank, not a number, or 0): the formula gives
    // them no amount ("交换性钙" …, in window order).
    std::vector<std::string> 未化验;
    // The tested values outside the range a laboratory's value usually lies
    // in, each as "有效磷350（常见范围0.5～300㎎/㎏）"; the formula used them.
    std::vector<std::string> 超出范围;

    bool empty() const { return 空值.empty() && 未化验.empty() && 超出范围.empty(); }
    bool operator==(const SoilNotes&) const = default;
};

// One line of the notes; an alarm is printed in bold red.
struct NoteLine {
    std::string text;
    bool alarm = false;
    bool operator==(const NoteLine&) const = default;
};

// The notes of the soil values of a formula for `作物`.
SoilNotes soil_notes(const SoilValues& soil, const std::string& 作物);

// The notes' lines in the order a report and a card print them: the blank
// major nutrients ("以下化验值为空，按0计算：…", alarm), the values outside
// their range ("以下化验值超出常见范围，请核对：…", alarm), the untested
// nutrients ("以下养分未化验，未计算用量，建议化验：…") and, for peanut
// without a calcium test, why calcium matters.
std::vector<NoteLine> soil_note_lines(const SoilNotes& notes, const std::string& 作物);

// The soil values of a formula against the critical values of `crop` in the
// data bank. A nutrient gets a bar when its value is above 0 (a field that
// shows no value reads as 0) and the crop's critical value under its key is
// a number above 0. Of cobalt and silicon only the one the crop's window
// shows counts: cobalt for "花生" and "大豆", silicon for every other crop.
SoilStatus soil_status(const SoilValues& soil, const std::string& crop, const Json& bank);

// The crop's critical values read once: the number of each nutrient of the
// chart in window order, none where the data bank has no number.
struct CriticalValues {
    bool present = false;  // the data bank has an object of the crop's critical values
    std::vector<std::optional<double>> values;
};
CriticalValues critical_values(const Json& bank, const std::string& crop);
// soil_status on critical values read once.
SoilStatus soil_status(const SoilValues& soil, const std::string& crop,
                       const CriticalValues& criticals);

}  // namespace calc
