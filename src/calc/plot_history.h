// A plot's place and its earlier soil tests: records whose seven location
// levels name the same place are tests of one plot.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "calc/json.h"

namespace calc {

// One location level as places are compared: blanks (and the ideographic
// space) trimmed at both ends, full-width digits and Latin letters made
// half-width, and a value that reads as a number written as that number's
// shortest text, so 12, 12.0, "12" and "１２" name one plot. Empty for a
// blank level.
std::string location_level_key(const Json& value);

// The seven levels' keys ("省" … "地块") of a soil record, joined by a
// separator no text holds; empty when no level is filled.
std::string location_key(const Json& record);

// The positions in `soil_records` (the data bank's "土壤养分") of the
// records at the place of the record at `index`, in list order, that one
// included. Empty when the record has no level filled or `index` is out of
// range; a single position when no other record shares its place.
std::vector<std::size_t> plot_history(const Json& soil_records, std::size_t index);

// The records of each place of a list, for many lookups in it.
class PlaceIndex {
  public:
    // `soil_records` must outlive the index and stay as it is.
    explicit PlaceIndex(const Json& soil_records);
    // As plot_history, without reading the whole list again.
    std::vector<std::size_t> history(std::size_t index) const;

  private:
    const Json& records_;
    std::unordered_map<std::string, std::vector<std::size_t>> places_;
};

// A plot's soil tests as a report lists them ("本地块历次化验").
struct PlotTests {
    // Per test, in data-bank order: 水解性氮, 有效磷, 速效钾, 有机质 and pH as
    // stored, as text (a blank stays blank).
    std::vector<std::array<std::string, 5>> tests;
    std::size_t current = 0;  // the test a formula is made of
};

// The tests at the place of the record at `index`; none when the plot has
// no other test in the list.
std::optional<PlotTests> plot_tests(const Json& soil_records, std::size_t index);
std::optional<PlotTests> plot_tests(const PlaceIndex& places, const Json& soil_records,
                                    std::size_t index);

// The same in a data bank's "土壤养分"; none without such a list.
std::optional<PlotTests> bank_plot_tests(const Json& bank, std::size_t index);

}  // namespace calc
