// The fertilization zoning map of the regional report (施肥分区图): every
// cell of the grid takes the grade of the plot of the run nearest its
// centre, clipped as the nutrient maps are (the boundary's polygons, else
// the plots' convex hull buffered by their median nearest-neighbour
// distance), coloured by grade as the triangle colours them, the legend
// naming each grade with its blend and the mean rate of the plots it
// serves. Drawn as the nutrient map is drawn (map_image).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "formats/docx.h"
#include "geo/boundaries.h"
#include "geo/grid.h"
#include "report/nutrient_map.h"
#include "report/regional.h"

namespace report {

// The fewest plots with a point and a grade a zoning map is drawn from.
inline constexpr std::size_t kMinZoningPlots = 3;

// Each cell's class: the class of the point nearest the cell's centre (of
// two at one distance the first), or -1 for a cell outside (`regions` as
// geo::township_cells or geo::hull_cells give them) and without points.
std::vector<std::int32_t> nearest_classes(const geo::Grid& grid,
                                          std::span<const geo::Planar> points,
                                          std::span<const std::int32_t> classes,
                                          std::span<const std::int32_t> regions);

// The zoning map of the outcome's plots that have a point and a grade;
// none with fewer than kMinZoningPlots of them or when their projection
// cannot be made. `boundary` (or null) is in degrees (geo::read_map_layer).
std::optional<MapDrawing> zoning_drawing(const RegionalOutcome& outcome,
                                         const geo::BoundaryLayer* boundary);

// The map under the heading "施肥分区图", with a sentence of how it is
// made; nothing without a map or a QGuiApplication.
void append_zoning_map(std::vector<formats::docx::Block>& body, const RegionalOutcome& outcome,
                       const geo::BoundaryLayer* boundary);

}  // namespace report
