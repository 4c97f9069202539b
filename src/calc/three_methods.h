// The three recommendation methods side by side for one plot, in kg per mu:
// the nutrient balance (what this formula applies), the abundance-index
// method (the rate of the grade the plot's soil test falls in) and the
// response-function method (the county's pooled economic optimum), the last
// two from the calibration the field trials stored in the data bank under
// "肥料效应" → crop.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>

#include "calc/json.h"

namespace calc {

inline constexpr const char* kCalibrationKey = "肥料效应";

// The reasons of an abundance-index rate that is not given.
namespace no_rate {
inline constexpr const char* untested = "未化验，无法分级";
inline constexpr const char* no_grades = "没有丰缺指标";
inline constexpr const char* no_grade = "不在任何等级内";
inline constexpr const char* no_trials = "该等级没有可用的试验";
}  // namespace no_rate

// One nutrient of the comparison.
struct MethodLine {
    std::string nutrient;              // "N", "P₂O₅", "K₂O"
    double balance = 0;                // 养分平衡法: this formula's kg per mu
    std::optional<double> soil;        // the plot's soil test; none when untested
    std::optional<std::string> grade;  // "极低", "低", "中", "高"
    std::optional<double> abundance;   // 丰缺指标法: the grade's rate
    std::string abundance_note;        // why there is no rate (no_rate)
    std::optional<double> response;    // 效应函数法: the pooled optimum

    bool operator==(const MethodLine&) const = default;
};

struct ThreeMethods {
    int trials = 0;    // "试验数" of the calibration
    std::string date;  // "日期"
    std::array<MethodLine, 3> lines;

    bool operator==(const ThreeMethods&) const = default;
};

// The position of the grade of `soil` in a calibration's "分级" list: the
// first whose "下限" ≤ soil < "上限", a null bound being open. No value when
// `grades` is no list or no grade holds the value.
std::optional<std::size_t> grade_position(const Json& grades, double soil);

// The comparison for a plot of `crop` whose soil tests of 碱解氮 (水解性氮),
// 有效磷 and 速效钾 are `soil` (none for a value the laboratory did not
// give) and whose formula applies `balance` kg of N, P₂O₅ and K₂O per mu.
// No value when the data bank holds no calibration object for the crop.
std::optional<ThreeMethods> three_methods(const Json& bank, const std::string& crop,
                                          const std::array<std::optional<double>, 3>& soil,
                                          const std::array<double, 3>& balance);
// The same from the crop's calibration object (`calibration` as the data bank
// holds it under "肥料效应" → crop, nullptr when it has none).
std::optional<ThreeMethods> three_methods(const Json* calibration,
                                          const std::array<std::optional<double>, 3>& soil,
                                          const std::array<double, 3>& balance);

}  // namespace calc
