// A layer of points written as a GeoPackage (EPSG:4490) with GDAL, as a
// GIS program opens it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "calc/json.h"
#include "geo/coordinates.h"

namespace geo {

enum class FieldType : unsigned char { text, real, integer };

struct LayerField {
    std::string name;
    FieldType type = FieldType::text;
};

struct PointFeature {
    std::int64_t fid = 0;  // above 0, distinct in the layer
    LonLat point;
    // One value per field: null (unknown), a number, or a text; a value
    // that does not fit its field's type is written as null.
    std::vector<calc::Json> values;
};

struct PointLayer {
    std::string name;
    std::vector<LayerField> fields;
    std::vector<PointFeature> features;
};

// Writes the layer as a new GeoPackage to a temporary file beside `path`
// and renames it over `path` once complete, so that a reader sees the old
// file or the new one. Writes only where files::output_file allows. Returns
// an empty text on success, else the reason for the user.
std::string write_geopackage(const std::filesystem::path& path, const PointLayer& layer);

}  // namespace geo
