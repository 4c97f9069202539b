// What the map command is given: its options read into plain values, and
// the points of --predict read from their CSV file.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "geo/coordinates.h"
#include "geo/grid.h"
#include "geo/kriging.h"
#include "geo/variogram.h"
#include "records/soil_summary.h"

namespace cli {

struct MapArguments {
    std::string bank;
    std::size_t nutrient = 0;  // the position in calc::kSummaryNutrients
    std::vector<records::WhereClause> where;
    geo::Method method = geo::Method::kriging;
    int nmax = 0;  // 0: the method's default
    std::optional<geo::Model> variogram;
    std::optional<double> cell;
    std::optional<geo::Extent> extent;
    std::optional<std::string> boundary, png, geotiff, predict, grades;
    int jobs = 0;  // 0: one per processor
};

// The arguments, or the reason they are wrong.
std::variant<MapArguments, std::string> read_map_arguments(const std::vector<std::string>& args);

// The most a file of points to predict takes.
inline constexpr std::size_t kMaxPointsBytes = std::size_t{64} << 20;

// The points of a CSV text whose first line is "lon,lat" and each further
// line two numbers (blank lines skipped), or the reason it cannot be used
// with its line number.
std::variant<std::vector<geo::LonLat>, std::string> parse_points_csv(const std::string& text);

}  // namespace cli
