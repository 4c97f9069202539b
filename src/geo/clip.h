// The clip of a nutrient map: the cells whose centre lies inside the
// boundary's polygons, each with the township (乡) it lies in, or without a
// boundary inside the samples' convex hull buffered by a distance. Rows are
// filled by scanlines: a polygon's edges are crossed with each row's centre
// line once, so a 1,000 × 1,000 grid takes the edges' crossings, never a
// test of every cell against every edge. No Qt.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "geo/boundaries.h"
#include "geo/grid.h"

namespace geo {

struct PlanarPolygon {
    std::vector<std::vector<Planar>> rings;  // the outer ring first, then its holes
};

// A boundary feature in the map's metres: a township with its name, or a
// polygon of the area mapped.
struct Township {
    std::string name;  // empty when the layer names none
    std::vector<PlanarPolygon> polygons;
};

struct MapBoundary {
    std::vector<Township> townships;  // in the layer's order
    // The field the townships' names come from, `name` (in any case) or
    // `乡`; empty when the layer has neither, and the names are empty.
    std::string name_field;
    std::string reason;  // why nothing was read (unreadable, no polygons), with the path
};

// Reads the boundary file with read_boundaries (GeoJSON, Shapefile,
// GeoPackage; its first layer of polygons), the names from `name` (in any
// case) or `乡`, empty when the layer has neither (name_field empty too).
// Never throws: what keeps it from being read is the layer's reason.
BoundaryLayer read_map_layer(const std::filesystem::path& path);

// A layer in degrees (read_map_layer's, or another with the names it
// holds) in the map's metres; its reason kept.
MapBoundary project_boundary(const BoundaryLayer& layer, const MapProjection& projection);

// read_map_layer, then project_boundary. Never throws.
MapBoundary read_map_boundary(const std::filesystem::path& path, const MapProjection& projection);

// Every vertex of the townships' polygons, for their bounding box.
std::vector<Planar> boundary_points(std::span<const Township> townships);

// The cells' regions, value r × cols + c of the grid: the index of the
// first township whose polygons hold the cell's centre (even-odd within a
// polygon, so holes stay out), or -1 outside all. A centre on a polygon's
// west or south edge is inside it, on its east or north edge outside, so a
// centre on the edge two townships share belongs to one of them.
inline constexpr std::int32_t kOutside = -1;
std::vector<std::int32_t> township_cells(const Grid& grid, std::span<const Township> townships);

// The convex hull of the points, counter-clockwise, without collinear
// vertices: one or two points for points that lie on one point or line.
std::vector<Planar> convex_hull(std::span<const Planar> points);

// The cells whose centre lies within `distance` of the points' convex hull
// (0 inside, kOutside outside), the edge included.
std::vector<std::int32_t> hull_cells(const Grid& grid, std::span<const Planar> points,
                                     double distance);

// Sets every cell outside (region kOutside) to kNoData.
void clip_values(std::span<double> values, std::span<const std::int32_t> regions);

}  // namespace geo
