// A nutrient map's raster as a GeoTIFF a GIS program opens: one Float64
// band, no data −9999, the map's transverse Mercator CRS and the grid's
// geotransform, written with GDAL and put in place atomically. No Qt.
#pragma once

#include <filesystem>
#include <span>
#include <string>

#include "geo/grid.h"

namespace geo {

// Writes `values` (rows × cols of `grid`, from the north-west, kNoData
// where a cell has none; a value that is not a finite number is written as
// kNoData) as a deflated GeoTIFF in `crs` (a PROJ text such as map_crs
// gives) with the geotransform (xmin, cell, 0, ymax, 0, −cell). The file is
// made in memory and written with files::write_file_atomic, so a reader sees
// the old file or the new one. Returns an empty text on success, else the
// reason for the user with the path.
std::string write_geotiff(const std::filesystem::path& path, const Grid& grid,
                          std::span<const double> values, const std::string& crs);

}  // namespace geo
