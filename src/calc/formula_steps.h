// The formula's working parts: the stop, the coefficients, and the Formula
// object whose run() (formula.cpp) is the formula itself; its helpers
// (formula_steps.cpp) read contents, make amounts and rows and look up
// prices. Used by formula.cpp and formula_steps.cpp only.
#pragma once

#include <array>
#include <deque>
#include <optional>
#include <string>
#include <utility>

#include "calc/content_text.h"
#include "calc/formula.h"
#include "calc/formula_data.h"

namespace calc::formula_detail {

inline constexpr const char* kStopTitle = "施肥配方计算终止！";

// Thrown inside the formula when it cannot be completed; caught by 施肥配方.
struct Stopped {
    FormulaStop stop;
};

[[noreturn]] void stop_formula(std::string text, std::string focus = "",
                               std::string title = kStopTitle);

inline std::string in_quotes(const std::string& text) {
    return "“" + text + "”";
}

// A net need: never below 0 (nor undefined).
inline double at_least_0(double value) {
    return value > 0 ? value : 0;
}

// A secondary or trace nutrient's soil value the laboratory gave: a field
// that is blank, holds no number or holds 0 was not tested, and the formula
// gives that nutrient no amount (a soil without it would take a full dose).
inline bool tested(double soil_value) {
    return soil_value > 0;
}

// The highest target yield, kg per mu, a formula is made for.
inline constexpr double kMostYield = 1500;

// What a box shows as the formula goes on (its choices are the input's).
struct ShownBox {
    std::string name;
    std::string content;
};

class Formula {
  public:
    Formula(const FormulaInput& input, const FormulaData& data, Json& bank, WindowChanges& window)
        : in_(input),
          data_(data),
          bank_(bank),
          window_(window),
          肥料形态_(input.肥料形态),
          solid_(is_solid_form(input.肥料形态)),
          养分含量类型_(catalogue_of_form(input.肥料形态)) {
        for (int i = 0; i < kBoxCount; ++i)
            boxes_[i] = {input.boxes[i].name, input.boxes[i].content};
    }

    FormulaResult run();

  private:
    const FormulaInput& in_;
    const FormulaData& data_;
    Json& bank_;
    WindowChanges& window_;
    std::array<ShownBox, kBoxCount> boxes_;  // what the boxes show, changed as the window is
    const std::string 肥料形态_;
    const bool solid_;
    const std::string 养分含量类型_;  // the catalogue the formula uses
    // Content texts read during this formula that the data did not hold.
    std::deque<std::pair<std::string, ParsedContent>> own_parsed_;
    Coefficients k_{};
    long long 公顷穴数_ = 0;
    double 行距_ = 0.4;  // metres, for the amounts per metre of row

    ShownBox& box(Box b) { return boxes_[index(b)]; }
    const ShownBox& box(Box b) const { return boxes_[index(b)]; }

    void show(Box b, const std::string& name, const std::string& content) {
        box(b).name = name;
        box(b).content = content;
        window_.boxes[index(b)] = WindowChanges::BoxShow{name, content};
    }

    const ParsedContent& parsed(const std::string& text);
    const ContentMap& content_map(const std::string& text) { return parsed(text).map; }
    Coefficients read_coefficients() const;
    const ResolvedFertilizer& content_map_of_choice(Box b, const std::string& choice) const;
    void replace_by_first_choice(Box b, bool (*fits)(const ResolvedFertilizer& map));
    Contents15 contents(Box b, const std::string& label);
    double required_content(Box b, const std::string& label, const std::string& nutrient,
                            const ContentMap& map, double value) const;
    double amount(double need, double rate, double content, const std::string& label) const;
    std::string row(const std::string& name, const std::string& content, double amount,
                    const std::string& label, long long holes = 150000) const;
    std::optional<double> price_of(const std::string& name, const std::string& content) const;
};

// The tests of the replacement scans on a fertilizer's content map.
bool without_P(const ResolvedFertilizer& fertilizer);
bool without_P_and_Ca(const ResolvedFertilizer& fertilizer);
bool simple(const ResolvedFertilizer& fertilizer);

}  // namespace calc::formula_detail
