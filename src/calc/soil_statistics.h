// Statistics of many plots' soil tests, as a county's soil report gives
// them: per nutrient the plots with a value, mean, median, extremes,
// coefficient of variation, the plots in each grade and those at or below
// the crop's critical value; per area (township, county or village) and for
// all plots together.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "calc/soil_grades.h"

namespace calc {

// A nutrient of the statistics: its name as the main window labels it, its
// key in a soil record and in the crop's critical values, and its unit.
struct SummaryNutrient {
    std::string_view name;          // "水解性氮"
    std::string_view record_key;    // "氮"
    std::string_view critical_key;  // "碱解氮"
    std::string_view unit;          // "mg/kg"; empty for pH
};

inline constexpr std::size_t kSummaryNutrientCount = 17;

// The nutrients in the order every summary lists them: 水解性氮, 有效磷,
// 速效钾, 交换性钙, 交换性镁, 有效硫, 有效硼, 有效钼, 有效铁, 有效锌, 有效铜,
// 有效锰, 氯离子, 有效钴, 有效硅, 有机质, pH.
extern const std::array<SummaryNutrient, kSummaryNutrientCount> kSummaryNutrients;

struct NutrientStats {
    std::size_t n = 0;        // plots with a value
    std::size_t missing = 0;  // plots without one
    // No value when no plot has one.
    std::optional<double> mean, median, min, max;
    double cv = 0;  // sample standard deviation ÷ mean; 0 below two values
    // Plots per grade of the nutrient's scale, from the first grade; empty
    // when the nutrient has no scale.
    std::vector<std::size_t> grades;
    // Plots at or below the crop's critical value (the main window's red).
    std::size_t below_critical = 0;
};

// The statistics of `values` (every one a value, in any order; they are
// reordered), with `missing` plots without a value, graded on `scale` (none:
// no grade counts) and counted against `critical` (none: no plot counts).
NutrientStats nutrient_stats(std::vector<double>& values, std::size_t missing,
                             const GradeScale* scale, std::optional<double> critical);

struct AreaStats {
    std::string area;  // the level's text, "大店镇"
    std::size_t plots = 0;
    std::array<NutrientStats, kSummaryNutrientCount> nutrients;  // kSummaryNutrients order
};

// Everything a summary holds: the statistics and what they were made with.
struct SoilSummary {
    std::string by;                // the grouping level: "乡", "县" or "村"
    std::vector<AreaStats> areas;  // in order of first appearance, "（未填）" last
    AreaStats all;                 // every plot; its area names the place
    // The scale used for each nutrient (kSummaryNutrients order).
    std::array<std::optional<GradeScale>, kSummaryNutrientCount> scales;
    // The crop's critical value used for each nutrient.
    std::array<std::optional<double>, kSummaryNutrientCount> critical;
    std::string crop;
    std::string grading_name;    // the grading tables' name and source
    std::string grading_source;  // (empty when they could not be read)
    std::string grading_file;    // the file they were read from
    // Why the grading tables could not be used (the file named); empty when
    // they were.
    std::string grading_problem;
};

// The position of a nutrient in kSummaryNutrients, or kSummaryNutrientCount.
std::size_t summary_nutrient_index(std::string_view name);

}  // namespace calc
