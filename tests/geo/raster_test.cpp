// A nutrient map's GeoTIFF read back with GDAL: its CRS, geotransform, no
// data value and cells; and a write where none may go.
#include <gdal_priv.h>
#include <gtest/gtest.h>
#include <ogr_spatialref.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "geo/grid.h"
#include "geo/raster.h"
#include "support/temp_dir.h"

namespace {

using testing_support::TempDir;

// Releases through GDALClose, as GDAL requires; unique_ptr skips the call when the open has failed
// and the pointer is null.
struct Closer {
    void operator()(GDALDataset* dataset) const { GDALClose(dataset); }
};
using Dataset = std::unique_ptr<GDALDataset, Closer>;

TEST(MapRaster, GeoTiffReadBackWithGdal) {
    TempDir dir;
    const geo::Grid grid{.xmin = 512300, .ymax = 3901200, .cell = 50, .cols = 3, .rows = 2};
    // Row by row from the top: 12.5, no data and 0.125, then NaN, 40 and 1e-7. Both the no data
    // constant and NaN stand for an empty cell and must be read back as -9999.
    const std::vector<double> values = {
        12.5, geo::kNoData, 0.125, std::numeric_limits<double>::quiet_NaN(), 40, 1e-7};
    const std::filesystem::path file = dir / "有效磷.tif";
    ASSERT_EQ(geo::write_geotiff(file, grid, values, geo::map_crs(117)), "");

    GDALAllRegister();
    Dataset dataset(GDALDataset::Open(file.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY));
    ASSERT_TRUE(dataset);
    EXPECT_EQ(dataset->GetRasterXSize(), 3);
    EXPECT_EQ(dataset->GetRasterYSize(), 2);
    double transform[6] = {};
    ASSERT_EQ(dataset->GetGeoTransform(transform), CE_None);
    // Origin x, cell width, 0, origin y, 0, cell height. The height is negative because rows run
    // southwards from ymax: the second row starts at 3901200 − 50 = 3901150.
    EXPECT_EQ(std::vector<double>(transform, transform + 6),
              (std::vector<double>{512300, 50, 0, 3901200, 0, -50}));
    const OGRSpatialReference* srs = dataset->GetSpatialRef();
    ASSERT_TRUE(srs);
    OGRSpatialReference expected;
    expected.importFromProj4(geo::map_crs(117).c_str());
    EXPECT_TRUE(srs->IsSame(&expected));
    // The comparison above takes its expected system from map_crs too, so an error there would
    // appear on both sides. These two parameters are checked against plain numbers instead.
    EXPECT_DOUBLE_EQ(srs->GetProjParm(SRS_PP_CENTRAL_MERIDIAN), 117);
    EXPECT_DOUBLE_EQ(srs->GetProjParm(SRS_PP_FALSE_EASTING), 500000);

    GDALRasterBand* band = dataset->GetRasterBand(1);
    EXPECT_EQ(band->GetRasterDataType(), GDT_Float64);
    int has_nodata = 0;
    // The flag tells whether a no data value is stored at all; the returned number alone does not
    // prove it.
    EXPECT_EQ(band->GetNoDataValue(&has_nodata), -9999);
    EXPECT_TRUE(has_nodata);
    std::vector<double> cells(6);
    // Window and buffer are both 3 × 2, so nothing is resampled, and zero spacings mean tightly
    // packed cells in row order.
    ASSERT_EQ(band->RasterIO(GF_Read, 0, 0, 3, 2, cells.data(), 3, 2, GDT_Float64, 0, 0, nullptr),
              CE_None);
    // Exact equality, so the cells must be stored without rounding; a NaN left in the file would
    // fail too, as it equals nothing.
    EXPECT_EQ(cells, (std::vector<double>{12.5, -9999, 0.125, -9999, 40, 1e-7}));
}

TEST(MapRaster, FailuresNameThePath) {
    TempDir dir;
    const geo::Grid grid{.xmin = 0, .ymax = 10, .cell = 10, .cols = 1, .rows = 1};
    std::filesystem::create_directory(dir / "已有文件夹.tif");
    const std::string refused =
        geo::write_geotiff(dir / "已有文件夹.tif", grid, std::vector<double>{1}, geo::map_crs(117));
    EXPECT_NE(refused.find("已有文件夹.tif"), std::string::npos) << refused;
    // One cell but no values: the count is wrong, and the write must be refused before a file
    // appears under the target name.
    const std::string short_values =
        geo::write_geotiff(dir / "少.tif", grid, std::vector<double>{}, geo::map_crs(117));
    EXPECT_NE(short_values.find("少.tif"), std::string::npos) << short_values;
    EXPECT_FALSE(std::filesystem::exists(dir / "少.tif"));
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"已有文件夹.tif"});  // no temporary file
}

}  // namespace
