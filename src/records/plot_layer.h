// The soil records as a map layer: the point layer "地块" of the export to a
// GeoPackage, every record field an attribute, the records without a point
// left out and counted.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "calc/json.h"
#include "geo/geopackage.h"

namespace records {

inline constexpr std::string_view kPlotLayerName = "地块";

struct PlotLayer {
    geo::PointLayer layer;
    std::size_t without_point = 0;  // records left out: no point (geo::position_of)
};

// The layer of the data bank's soil records that have a point, in list
// order, each with its position in the list from 1 as its feature id. The
// fields: the 26 soil record fields (the seven levels of the place as texts,
// the soil values as reals) and the five plot fields (经度, 纬度, 面积 reals;
// 农户, 样品编号 texts). A blank value, or one that does not read as its
// field's type, is written as null: unknown, never 0.
PlotLayer plot_layer(const calc::Json& bank);

// How many of the data bank's soil records have a point.
std::size_t records_with_point(const calc::Json& bank);

// "3条记录没有坐标，未写入地图图层。"; empty for none.
std::string without_point_text(std::size_t records);

// The data bank's records written to `path` as a GeoPackage (geo::write_geopackage).
// Returns the reason of a failure, empty on success; `without_point` gets
// the records left out.
std::string write_plot_layer(const calc::Json& bank, const std::filesystem::path& path,
                             std::size_t& without_point);

// Whether a path names a GeoPackage: it ends in ".gpkg", in any case.
bool is_geopackage_path(std::string_view path);

}  // namespace records
