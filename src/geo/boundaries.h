// A boundary layer drawn under the plots: the polygons of townships or
// villages with their names, read with GDAL from GeoJSON, a Shapefile or a
// GeoPackage and given in CGCS2000 degrees.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "geo/coordinates.h"

namespace geo {

struct Polygon {
    std::vector<std::vector<LonLat>> rings;  // the outer ring first, then its holes
};

struct Boundary {
    std::string name;  // the name field's text, empty without one
    std::vector<Polygon> polygons;
};

struct BoundaryLayer {
    std::vector<Boundary> boundaries;      // in the layer's order
    std::vector<std::string> text_fields;  // the layer's text fields, for a choice of name
    std::string name_field;  // the field the names come from; empty when there is none
    std::string reason;      // when nothing was read: why, with the path, for the user
};

// The most a boundary file (a Shapefile's .shp) may hold, and the most
// points the polygons may have together.
inline constexpr std::uint64_t kMaxBoundaryBytes = std::uint64_t{1} << 30;
inline constexpr std::size_t kMaxBoundaryPoints = 20'000'000;

// Reads the first layer of `path` that holds polygons (or multipolygons;
// curves are made straight): each feature with its name from `name_field`,
// or when that is empty from the first of 名称, name, 乡镇, 乡, 村, XZQMC, MC
// (in any case) the layer has, else from its first text field. A layer in
// another coordinate system is transformed into CGCS2000 degrees; one
// without is taken as degrees. Texts that are not UTF-8 (a Shapefile
// without its .cpg) are read as GB18030. Never throws.
BoundaryLayer read_boundaries(const std::filesystem::path& path, std::string_view name_field = {});

}  // namespace geo
