/*
 * Prices the rows of a formula, adds up their cost and works out the N, P₂O₅ and K₂O they bring
 * per mu. Prices arrive with the rows, and percentages are read from each row's own content text,
 * so neither sum looks into the data bank. Rows without a price are named but left out of the
 * totals, which are the full cost only when complete() holds.
 */
#include "calc/cost.h"

#include <algorithm>
#include <cmath>

#include "calc/content_text.h"
#include "calc/json_access.h"
#include "calc/numbers.h"

namespace calc {

bool is_ph_agent(std::string_view 肥料名) {
    return 肥料名 == "磷酸脲" || 肥料名 == "磷酸尿";
}

bool priced_per_litre(std::string_view 养分含量类型, std::string_view 肥料名) {
    return 养分含量类型.find("升") != std::string_view::npos && !is_ph_agent(肥料名);
}

std::optional<double> fertilizer_price(const Json& bank, const std::string& 养分含量类型,
                                       const std::string& 肥料名) {
    const Json* catalogues = member(bank, "肥料养分");
    const Json* catalogue = catalogues ? member(*catalogues, 养分含量类型) : nullptr;
    const Json* entry = catalogue ? member(*catalogue, 肥料名) : nullptr;
    return entry ? entry_price(*entry) : std::nullopt;
}

std::optional<double> entry_price(const Json& entry) {
    const auto price = number_of(member(entry, kPriceKey));
    // NaN passes the test against 0, so isfinite must reject it. A price of 0 is valid and counts
    // as priced.
    if (!price || !std::isfinite(*price) || *price < 0) return std::nullopt;
    return price;
}

FormulaCost formula_cost(const std::vector<Applied>& applied) {
    FormulaCost cost;
    double per_mu = 0, per_hectare = 0;
    for (const Applied& row : applied) {
        if (!row.price) {
            if (std::find(cost.unpriced.begin(), cost.unpriced.end(), row.name) ==
                cost.unpriced.end())
                cost.unpriced.push_back(row.name);
            continue;
        }
        // Both costs start from the unrounded amount, so neither is derived from the other: 100 kg
        // per hectare at 3.2 gives 21.33 per mu and 320.00 per hectare, not 15 × 21.33.
        CostLine line{row.type,
                      row.name,
                      *row.price,
                      row.litres,
                      round_half_even(row.per_mu() * *row.price, 2),
                      round_half_even(row.per_hectare * *row.price, 2)};
        per_mu += line.per_mu;
        per_hectare += line.per_hectare;
        cost.lines.push_back(std::move(line));
    }
    // The lines are already rounded; rounding the sum again removes the binary residue of adding
    // decimals.
    cost.total_per_mu = round_half_even(per_mu, 2);
    cost.total_per_hectare = round_half_even(per_hectare, 2);
    return cost;
}

std::array<double, 3> major_percent(const std::string& content) {
    // The storing reader is used because it turns "P2O5" into the "P₂O₅" looked up below and keeps
    // percentages as typed, 15 rather than 0.15.
    const Json map = 肥料养分_text_to_dict(content);
    std::array<double, 3> out{};
    const char* const names[] = {"N", "P₂O₅", "K₂O"};
    for (std::size_t n = 0; n < out.size(); ++n) {
        const auto value = number_of(member(map, names[n]));
        out[n] = value && std::isfinite(*value) && *value > 0 ? *value : 0;
    }
    return out;
}

std::array<double, 3> nutrients_per_mu(const std::vector<Applied>& applied) {
    std::vector<std::array<double, 3>> percent;
    percent.reserve(applied.size());
    for (const Applied& row : applied) percent.push_back(major_percent(row.content));
    return nutrients_per_mu(applied, percent);
}

std::array<double, 3> nutrients_per_mu(const std::vector<Applied>& applied,
                                       const std::vector<std::array<double, 3>>& percent) {
    std::array<double, 3> out{};
    for (std::size_t i = 0; i < applied.size(); ++i) {
        // Rounded before multiplying, to match the printed amount: 100 kg per hectare is 6.667 per
        // mu, and 46 % N of that is about 3.067 kg. `percent` needs an entry for each row, in the
        // same order.
        const double per_mu = round_half_even(applied[i].per_hectare / 15, 3);
        for (std::size_t n = 0; n < out.size(); ++n) out[n] += per_mu * percent[i][n] / 100;
    }
    return out;
}

}  // namespace calc
