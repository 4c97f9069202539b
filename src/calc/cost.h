// What a formula costs: the fertilizers of its table as values, the prices of
// the catalogue ("价格": 元 per kg in "百分比(%)", 元 per litre in "克/升",
// except the pH-lowering agent's, which is weighed in kg in every form and
// priced per kg in every catalogue) and the cost per mu and per hectare.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "calc/json.h"

namespace calc {

inline constexpr const char* kPriceKey = "价格";

// One fertilizer row of a formula table.
struct Applied {
    std::string type;        // the row's fertilizer type: "复合肥", "氮肥", "降碱剂" …
    std::string name;        // the fertilizer as the row names it
    std::string content;     // the content text the row shows
    double per_hectare = 0;  // kg per hectare, or litres when `litres`
    bool litres = false;     // a liquid amount
    std::optional<double> price;  // 元 per kg (per litre when `litres`); none when unknown

    double per_mu() const { return per_hectare / 15; }
    bool operator==(const Applied&) const = default;
};

// The names of the pH-lowering agent: "磷酸脲", and "磷酸尿" taken in its place.
bool is_ph_agent(std::string_view 肥料名);

// The "价格" of a fertilizer of the catalogue `养分含量类型` reads 元 per litre:
// in a liquid catalogue (one whose name has "升"), except for the pH-lowering
// agent; otherwise 元 per kg.
bool priced_per_litre(std::string_view 养分含量类型, std::string_view 肥料名);

// The price of a fertilizer of the catalogue `养分含量类型`: its "价格" when
// that is a finite number of at least 0. No value for anything else, and
// when the catalogue or the fertilizer is missing.
std::optional<double> fertilizer_price(const Json& bank, const std::string& 养分含量类型,
                                       const std::string& 肥料名);
// The same of a catalogue entry.
std::optional<double> entry_price(const Json& entry);

// The cost of one fertilizer row, in 元 rounded to 2 decimals.
struct CostLine {
    std::string type;
    std::string name;
    double price = 0;  // 元 per kg, or per litre when `litres`
    bool litres = false;
    double per_mu = 0;
    double per_hectare = 0;

    bool operator==(const CostLine&) const = default;
};

struct FormulaCost {
    std::vector<CostLine> lines;        // the rows with a price, in table order
    std::vector<std::string> unpriced;  // the fertilizers without one, each named once
    // Sums of the lines as they are shown, so that a reader adding them up
    // gets the same figure.
    double total_per_mu = 0;
    double total_per_hectare = 0;

    // Every fertilizer of the formula has a price.
    bool complete() const { return unpriced.empty(); }
};

// The cost of the rows: amount × price per mu and per hectare for each row
// with a price, and the names of those without.
FormulaCost formula_cost(const std::vector<Applied>& applied);

// The percentages of N, P₂O₅ and K₂O a content text shows (0 for each it
// lacks or that is not a positive number).
std::array<double, 3> major_percent(const std::string& content);

// The kg of N, P₂O₅ and K₂O per mu the rows apply: each row's amount per mu
// as the table prints it (3 decimals) × its content's percentages.
std::array<double, 3> nutrients_per_mu(const std::vector<Applied>& applied);
// The same with each row's percentages already read (`percent[i]` the
// major_percent of `applied[i].content`).
std::array<double, 3> nutrients_per_mu(const std::vector<Applied>& applied,
                                       const std::vector<std::array<double, 3>>& percent);

}  // namespace calc
