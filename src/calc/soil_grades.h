// Soil nutrient grades as county soil reports use them: a scale of named
// grades per nutrient (一级 … 六级 of the national soil census, the five
// grades of the trace elements, the pH classes), and the grade a value
// falls in. The scales themselves come from a file of the installation
// folder (records/soil_grading.h).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace calc {

// Which way a scale runs, and so which grade a value on a bound takes.
enum class ScaleOrder {
    // Grades from the highest: the first grade is everything above the
    // first bound, each next one runs from above its lower bound up to and
    // including its upper bound, the last takes everything at or below the
    // last bound. The bounds fall: 40, 30, 20, 10, 6.
    falling,
    // Classes from the lowest: each class includes its lower bound, the
    // first takes everything below the first bound. The bounds rise: 4.5,
    // 5.5, 6.5, 7.5, 8.5.
    rising,
};

struct GradeScale {
    std::string nutrient;            // "有效磷"
    std::string unit;                // "mg/kg"; empty for pH
    std::vector<std::string> names;  // one per grade, "一级" … "六级"
    std::vector<double> bounds;      // names.size() - 1 bounds
    ScaleOrder order = ScaleOrder::falling;

    // The position in `names` of the grade that `value` falls in.
    std::size_t grade_of(double value) const;
    // The range of grade `i` as a report writes it: "> 40", "30–40",
    // "≤ 6" for a falling scale; "< 4.5", "4.5–5.5", "≥ 8.5" for a rising one.
    std::string range_text(std::size_t i) const;
    bool operator==(const GradeScale&) const = default;
};

// A number as the grading tables and reports write it: its shortest text
// without a trailing ".0" (40, 0.15, 4.5).
std::string plain_number(double value);

// The grading tables of the installation folder.
struct Grading {
    std::string name;    // "土壤养分分级标准"
    std::string source;  // where the figures come from
    std::vector<GradeScale> scales;

    // The scale of a nutrient, or nullptr.
    const GradeScale* find(const std::string& nutrient) const;
};

}  // namespace calc
