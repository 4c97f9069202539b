// The grading tables of the installation folder, "养分分级.json": which
// grades each nutrient has and where their bounds lie. Whoever keeps the
// installation may edit the file; the program reads it whenever it makes a
// summary, and a file it cannot use is named, never silently passed over.
//
// The file: a JSON object
//   {"名称": "土壤养分分级标准", "来源": "…",
//    "分级": [{"养分": "有机质", "单位": "g/kg", "方向": "由高到低",
//              "级别": ["一级", …, "六级"], "界限": [40, 30, 20, 10, 6]}, …]}
// "养分" is a nutrient of the summary (calc::kSummaryNutrients), each at most
// once; "级别" holds 2 to 12 names; "界限" one number fewer, falling for
// "由高到低" (the first grade is everything above the first bound, a value
// on a bound belongs to the grade below it) and rising for "由低到高" (a
// class includes its lower bound). "单位" may be left out.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <variant>

#include "calc/soil_grades.h"

namespace records {

// The file's name in the installation folder.
inline constexpr const char* kGradingFileName = "养分分级.json";

// The largest file read (the shipped one holds about 3 KB), and the nesting
// of lists and objects it may hold.
inline constexpr std::size_t kMaxGradingFileBytes = 1 << 20;
inline constexpr std::size_t kGradingDepth = 4;

// The grading tables of a file's text, or why it cannot be used (in
// Chinese, for the user).
std::variant<calc::Grading, std::string> parse_grading(std::string_view text);

// The grading tables read from `file`, or why they cannot be used: the
// message names the file ("找不到养分分级文件：…", "养分分级文件无法使用：…").
struct GradingRead {
    calc::Grading grading;
    std::string problem;  // empty when the file was read and is sound
};
GradingRead read_grading(const std::filesystem::path& file);

}  // namespace records
