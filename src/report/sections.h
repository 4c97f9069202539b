// The report's sections between the formula table and the fertilization
// method: the cost of the fertilizers.
#pragma once

#include <optional>
#include <vector>

#include "calc/cost.h"
#include "formats/docx.h"

namespace report {

// "肥料成本": a table of each priced fertilizer's unit price and cost per mu
// and per hectare with their sums, and a line naming the fertilizers without
// a price.
void append_cost_section(std::vector<formats::docx::Block>& body, const calc::FormulaCost& cost);

// Money as the report writes it: "33.3元".
std::string yuan(double amount);

}  // namespace report
