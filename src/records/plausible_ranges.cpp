#include "records/plausible_ranges.h"

#include "calc/numbers.h"

namespace records {

namespace {

// The ranges are a warning, never a refusal: correct values outside them
// exist (a saline field's chloride, a limed field's calcium).
constexpr std::array<PlausibleRange, 17> kRanges = {{
    // Soil pH from the strongest acid sulphate soils to sodic ones; farm
    // data programs check 3–10.
    {"pH", 3, 10},
    // Organic matter, g/kg: the national soil census runs from below 6 to
    // above 40; peat-like topsoils reach about 150.
    {"有机质", 1, 150},
    // Alkali-hydrolysable N, Olsen P, ammonium-acetate K, mg/kg: a little
    // beyond the census grades' lowest and highest classes (N < 30 … > 150,
    // P < 3 … > 40, K < 30 … > 200) at both ends.
    {"氮", 10, 500},
    {"磷", 0.5, 300},
    {"钾", 10, 1000},
    // Available S and the DTPA micronutrients, mg/kg: about ten times below
    // and above the five trace-element grades of county soil reports.
    {"硫", 1, 500},
    {"铁", 0.5, 500},
    {"锰", 0.5, 300},
    {"锌", 0.05, 50},
    {"铜", 0.05, 50},
    {"硼", 0.01, 10},
    {"钼", 0.005, 10},
    {"钴", 0.005, 10},
    {"硅", 5, 1000},
    // Exchangeable Ca and Mg, cmol/kg (1 cmol/kg is 200.4 mg/kg of Ca and
    // 121.5 mg/kg of Mg): from strongly leached soils to calcareous ones.
    {"钙", 0.1, 50},
    {"镁", 0.05, 20},
    // Chloride, g/kg: from rain-fed uplands to saline soils.
    {"氯", 0.001, 20},
}};

std::string text(double value) {
    std::string out = calc::shortest_text(value);
    if (out.ends_with(".0")) out.resize(out.size() - 2);
    return out;
}

// The unit slips a value outside its range most often is.
std::optional<std::string> unit_slip(std::string_view key, double value) {
    if (key == "有机质" && value > 0 && value < 1)
        return "有机质" + text(value) + "小于1，可能是以百分数(%)填写的（应为g/kg，即乘以10）";
    if (key == "钙" && value > 100)
        return "交换性钙" + text(value) +
               "大于100，可能是以mg/kg填写的（应为cmol/kg，即除以200.4）";
    if (key == "镁" && value > 40)
        return "交换性镁" + text(value) + "大于40，可能是以mg/kg填写的（应为cmol/kg，即除以121.5）";
    if (key == "氯" && value > 50)
        return "氯离子" + text(value) + "大于50，可能是以mg/kg填写的（应为g/kg，即除以1000）";
    return std::nullopt;
}

}  // namespace

const SoilValueName* find_soil_value(std::string_view key) {
    for (const SoilValueName& value : kSoilValues)
        if (value.key == key) return &value;
    return nullptr;
}

std::optional<PlausibleRange> plausible_range(std::string_view key) {
    for (const PlausibleRange& range : kRanges)
        if (range.key == key) return range;
    return std::nullopt;
}

std::optional<std::string> implausible(std::string_view key, double value) {
    auto range = plausible_range(key);
    if (!range || (value >= range->low && value <= range->high)) return std::nullopt;
    if (auto slip = unit_slip(key, value)) return slip;
    const SoilValueName* name = find_soil_value(key);
    std::string unit = name && !name->unit.empty() ? std::string(name->unit) : std::string();
    return std::string(name ? name->name : key) + text(value) +
           (value < range->low ? "低于" : "高于") + "常见范围" + text(range->low) + "～" +
           text(range->high) + unit;
}

}  // namespace records
