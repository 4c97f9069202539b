// Geodata through GDAL: boundary layers read from GeoJSON, a Shapefile in a
// projected system and a GeoPackage; a point layer written as a GeoPackage
// and read back with GDAL.
#include <gdal_priv.h>
#include <gtest/gtest.h>
#include <ogrsf_frmts.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "files/temporaries.h"
#include "geo/boundaries.h"
#include "geo/geopackage.h"
#include "geo/projection.h"
#include "support/temp_dir.h"

namespace {

using testing_support::TempDir;
using testing_support::write_text;

// GDAL datasets are released with GDALClose rather than delete, and for a dataset being written
// the close is also what flushes it to disk. unique_ptr calls this only for a non-null pointer, so
// a failed open needs no check here.
struct Closer {
    void operator()(GDALDataset* dataset) const { GDALClose(dataset); }
};
using Dataset = std::unique_ptr<GDALDataset, Closer>;

// Drivers have to be registered before Open can choose one, and registering them again does no
// harm. A file that cannot be opened gives an empty Dataset, which callers test before use.
Dataset open_vector(const std::filesystem::path& path) {
    GDALAllRegister();
    return Dataset(GDALDataset::Open(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY));
}

// One feature of each kind that matters: a square with a triangular hole, a MultiPolygon of two
// separate triangles, and a point. The codes are quoted, so both properties are text, and the code
// stands before the name: taking simply the first text field would give the wrong name field here.
const char* const kTownships = R"({"type": "FeatureCollection", "features": [
  {"type": "Feature", "properties": {"代码": "371327100", "名称": "大店镇"},
   "geometry": {"type": "Polygon", "coordinates":
     [[[118.80, 35.50], [118.90, 35.50], [118.90, 35.60], [118.80, 35.60], [118.80, 35.50]],
      [[118.84, 35.54], [118.86, 35.54], [118.86, 35.56], [118.84, 35.54]]]}},
  {"type": "Feature", "properties": {"代码": "371327101", "名称": "板泉镇"},
   "geometry": {"type": "MultiPolygon", "coordinates": [
     [[[118.90, 35.50], [119.00, 35.50], [119.00, 35.60], [118.90, 35.50]]],
     [[[119.10, 35.50], [119.20, 35.50], [119.20, 35.60], [119.10, 35.50]]]]}},
  {"type": "Feature", "properties": {"代码": "1", "名称": "一口井"},
   "geometry": {"type": "Point", "coordinates": [118.85, 35.55]}}
]})";

TEST(Boundaries, GeoJsonPolygonsWithTheirNames) {
    TempDir dir;
    write_text(dir / "乡镇.geojson", kTownships);
    geo::BoundaryLayer layer = geo::read_boundaries(dir / "乡镇.geojson");
    ASSERT_EQ(layer.reason, "");
    EXPECT_EQ(layer.name_field, "名称");
    EXPECT_EQ(layer.text_fields, (std::vector<std::string>{"代码", "名称"}));
    // An assertion rather than an expectation, because elements 0 and 1 are indexed below.
    ASSERT_EQ(layer.boundaries.size(), 2u);  // the point is no boundary
    const geo::Boundary& first = layer.boundaries[0];
    EXPECT_EQ(first.name, "大店镇");
    ASSERT_EQ(first.polygons.size(), 1u);
    ASSERT_EQ(first.polygons[0].rings.size(), 2u);  // with its hole
    // Four corners and the repeated first one: the closing point stays in the ring.
    EXPECT_EQ(first.polygons[0].rings[0].size(), 5u);
    EXPECT_EQ(first.polygons[0].rings[0][1], (geo::LonLat{118.90, 35.50}));
    EXPECT_EQ(layer.boundaries[1].name, "板泉镇");
    // Both parts of the MultiPolygon stay in one boundary under one name; they are not split into
    // two boundaries.
    EXPECT_EQ(layer.boundaries[1].polygons.size(), 2u);

    // The second argument picks the field that names the boundaries. A field the layer lacks gives
    // no boundaries and a reason quoting that field, with no fallback to another one.
    geo::BoundaryLayer by_code = geo::read_boundaries(dir / "乡镇.geojson", "代码");
    EXPECT_EQ(by_code.boundaries[0].name, "371327100");
    geo::BoundaryLayer missing = geo::read_boundaries(dir / "乡镇.geojson", "村名");
    EXPECT_TRUE(missing.boundaries.empty());
    EXPECT_NE(missing.reason.find("没有字段“村名”"), std::string::npos) << missing.reason;
}

// A village layer as a county's land office keeps it: a Shapefile in the
// Gauss-Krüger plane, read back in degrees.
TEST(Boundaries, ShapefileInTheGaussKrugerPlane) {
    TempDir dir;
    const std::filesystem::path shp = dir / "村界.shp";
    // The same object gives the EPSG code declared in the file and projects the corners, so the
    // stored coordinates agree with the declared system.
    geo::Projection plane(120);
    {
        GDALAllRegister();
        GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("ESRI Shapefile");
        // Zero width, height and bands with an unknown data type is how GDAL creates a purely
        // vector dataset. It is declared inside the block so that it is closed at the block's end:
        // read_boundaries must find finished files, not ones still held open for writing.
        Dataset dataset(driver->Create(shp.c_str(), 0, 0, 0, GDT_Unknown, nullptr));
        ASSERT_TRUE(dataset);
        OGRSpatialReference srs;
        srs.importFromEPSG(plane.epsg());
        // The option list ends with a null pointer, as GDAL expects. The encoding applies to the
        // attribute table, which has to hold the Chinese name.
        const char* options[] = {"ENCODING=UTF-8", nullptr};
        OGRLayer* layer =
            dataset->CreateLayer("村界", &srs, wkbPolygon, const_cast<char**>(options));
        OGRFieldDefn name("CUN", OFTString);
        layer->CreateField(&name);
        // The feature takes its fields from the layer's definition, so it is built after
        // CreateField; otherwise index 0 would not exist.
        OGRFeature feature(layer->GetLayerDefn());
        feature.SetField(0, "北村");
        OGRLinearRing ring;
        // Three distinct corners, with the first repeated to close the ring, which makes the four
        // points expected after reading.
        for (geo::LonLat corner : {geo::LonLat{118.80, 35.50}, geo::LonLat{118.90, 35.50},
                                   geo::LonLat{118.90, 35.60}, geo::LonLat{118.80, 35.50}}) {
            geo::Planar p = plane.forward(corner);
            ring.addPoint(p.x, p.y);
        }
        OGRPolygon polygon;
        // addRing and SetGeometry both copy their argument, so ring and polygon remain ordinary
        // locals and nothing is freed twice.
        polygon.addRing(&ring);
        feature.SetGeometry(&polygon);
        ASSERT_EQ(layer->CreateFeature(&feature), OGRERR_NONE);
    }
    geo::BoundaryLayer layer = geo::read_boundaries(shp);
    ASSERT_EQ(layer.reason, "");
    EXPECT_EQ(layer.name_field, "CUN");  // the first text field
    ASSERT_EQ(layer.boundaries.size(), 1u);
    EXPECT_EQ(layer.boundaries[0].name, "北村");
    const auto& ring = layer.boundaries[0].polygons.at(0).rings.at(0);
    ASSERT_EQ(ring.size(), 4u);
    // The Shapefile turns the ring clockwise: the corner is found where it is.
    bool corner = false;
    // The corner went to the plane and back to degrees, so it is compared with a tolerance: 1e-8
    // degrees of latitude is about a millimetre on the ground.
    for (geo::LonLat p : ring)
        corner = corner || (std::abs(p.lon - 118.90) < 1e-8 && std::abs(p.lat - 35.60) < 1e-8);
    EXPECT_TRUE(corner);
}

// Each case has to come back as an empty layer with a reason, not as an exception or a crash. The
// four cases are a readable layer without polygons, a file that is no layer, a path that does not
// exist and a directory with a Shapefile's extension.
TEST(Boundaries, WhatGivesNoLayer) {
    TempDir dir;
    write_text(dir / "点.geojson", R"({"type": "FeatureCollection", "features": [
      {"type": "Feature", "properties": {}, "geometry": {"type": "Point", "coordinates": [1, 2]}}]})");
    write_text(dir / "乱码.geojson", "not a layer");
    std::filesystem::create_directory(dir / "文件夹.shp");
    struct Case {
        std::string file;
        // Only a fragment looked for inside the returned reason, so the rest of the wording may
        // change.
        std::string reason;
    };
    for (const Case& c :
         {Case{"点.geojson", "中没有多边形"}, Case{"乱码.geojson", "无法读取边界图层"},
          Case{"没有.geojson", "没有.geojson"}, Case{"文件夹.shp", "文件夹"}}) {
        SCOPED_TRACE(c.file);
        geo::BoundaryLayer layer = geo::read_boundaries(dir / c.file);
        EXPECT_TRUE(layer.boundaries.empty());
        EXPECT_NE(layer.reason.find(c.reason), std::string::npos) << layer.reason;
    }
}

// The layer both GeoPackage tests write. The values of a feature follow the order of fields, so a
// field added here needs a value in each feature.
geo::PointLayer sample_layer() {
    geo::PointLayer layer;
    layer.name = "地块";
    layer.fields = {{"村", geo::FieldType::text},
                    {"有效磷", geo::FieldType::real},
                    {"编号", geo::FieldType::integer}};
    // The ids 3 and 8 leave gaps on purpose of the read-back: numbering the rows 1 and 2 would
    // make the lookups by id fail. The second feature has a missing real and a text in the integer
    // field.
    layer.features = {{3, {118.85, 35.56}, {"北村", 23.5, 7}},
                      {8, {118.91, 35.61}, {"南村", nullptr, "七"}}};
    return layer;
}

TEST(GeoPackage, PointsWithTheirFieldsReadBackWithGdal) {
    TempDir dir;
    const std::filesystem::path out = dir / "地块.gpkg";
    // The target already exists and is no GeoPackage, so the write has to replace it rather than
    // open it and add a layer.
    write_text(out, "an older file");
    ASSERT_EQ(geo::write_geopackage(out, sample_layer()), "");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1)
        << "no temporary file is left";

    Dataset dataset = open_vector(out);
    ASSERT_TRUE(dataset);
    EXPECT_STREQ(dataset->GetDriver()->GetDescription(), "GPKG");
    OGRLayer* layer = dataset->GetLayerByName("地块");
    ASSERT_NE(layer, nullptr);
    EXPECT_STREQ(layer->GetSpatialRef()->GetAuthorityCode(nullptr), "4490");
    EXPECT_EQ(layer->GetGeomType(), wkbPoint);
    ASSERT_EQ(layer->GetFeatureCount(), 2);
    // GetFeature looks up by feature id, not by position, and returns null for an unknown id. The
    // caller owns the result, hence the owning pointer.
    OGRFeatureUniquePtr first(layer->GetFeature(3));
    ASSERT_TRUE(first);
    const OGRPoint* point = first->GetGeometryRef()->toPoint();
    EXPECT_DOUBLE_EQ(point->getX(), 118.85);  // longitude first, as GIS programs take it
    EXPECT_DOUBLE_EQ(point->getY(), 35.56);
    EXPECT_STREQ(first->GetFieldAsString("村"), "北村");
    EXPECT_DOUBLE_EQ(first->GetFieldAsDouble("有效磷"), 23.5);
    EXPECT_EQ(first->GetFieldAsInteger64("编号"), 7);
    // Attribute index 1 is 有效磷: the id and the geometry are not counted among the fields.
    EXPECT_EQ(first->GetDefnRef()->GetFieldDefn(1)->GetType(), OFTReal);
    OGRFeatureUniquePtr second(layer->GetFeature(8));
    ASSERT_TRUE(second);
    // Null is asked for explicitly because GetFieldAsDouble returns 0 for a null field, which
    // would look like a measured zero.
    EXPECT_TRUE(second->IsFieldNull(second->GetFieldIndex("有效磷")));  // unknown, not 0
    EXPECT_TRUE(second->IsFieldNull(second->GetFieldIndex("编号")));    // a text does not fit
}

TEST(GeoPackage, OnlyWhereAWriteMay) {
    TempDir dir;
    std::filesystem::create_directory(dir / "文件夹.gpkg");
    std::string refusal = geo::write_geopackage(dir / "文件夹.gpkg", sample_layer());
    EXPECT_NE(refusal.find("是文件夹，不能写入"), std::string::npos) << refusal;
    std::string missing = geo::write_geopackage(dir / "没有" / "地块.gpkg", sample_layer());
    EXPECT_NE(missing, "");
    // The missing parent folder must not be created as a side effect of the failed write.
    EXPECT_FALSE(std::filesystem::exists(dir / "没有"));

    // A link to a file is written through and stays a link.
    write_text(dir / "真的.gpkg", "old");
    std::filesystem::create_symlink(dir / "真的.gpkg", dir / "链接.gpkg");
    ASSERT_EQ(geo::write_geopackage(dir / "链接.gpkg", sample_layer()), "");
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "链接.gpkg"));
    // The target held only the text "old", which does not open as a vector dataset, so a
    // successful open shows that the new content went through the link.
    EXPECT_TRUE(open_vector(dir / "真的.gpkg"));
    // Runs last so that it covers the refused writes as well as the successful one.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        EXPECT_FALSE(files::is_temporary_name(entry.path().filename().string())) << entry.path();
}

}  // namespace
