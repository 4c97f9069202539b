// The plane and the grid of a nutrient map: the zone's meridian and CRS,
// the extent and cell size rules, and tiles that join to the whole grid.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <stdexcept>
#include <vector>

#include "geo/grid.h"
#include "geo/projection.h"

namespace {

TEST(MapProjection, MeridianAndCrsOfTheSamples) {
    struct Case {
        std::vector<double> lons;
        int meridian;
    };
    const Case cases[] = {
        {{117.2, 118.1}, 117},
        {{118.0, 119.0}, 120},  // mean 118.5: 39.5 zones, the half away from zero
        {{115.0, 116.0}, 117},  // 38.5 zones
        {{73.2, 73.6}, 72},     // not kept within China's zones as zone_meridian is
        {{134.6, 137.0}, 135},
    };
    for (const Case& c : cases) {
        std::vector<geo::LonLat> points;
        for (double lon : c.lons) points.push_back({lon, 35});
        EXPECT_EQ(geo::map_meridian(points), c.meridian) << c.lons[0];
    }
    EXPECT_EQ(geo::map_meridian({}), std::nullopt);
    EXPECT_EQ(geo::map_crs(117),
              "+proj=tmerc +lat_0=0 +lon_0=117 +k=1 +x_0=500000 +y_0=0 +ellps=GRS80 +units=m");
}

// The tmerc on GRS80 gives the metres of CGCS2000's Gauss-Krüger zone
// (EPSG:4551 for 117°E): the two ellipsoids share their axis and flattening.
TEST(MapProjection, MetresOfTheGaussKrugerZone) {
    geo::MapProjection map(117);
    geo::Projection zone(117);
    for (geo::LonLat p :
         {geo::LonLat{117, 0}, geo::LonLat{118.4, 35.6}, geo::LonLat{115.6, 41.9}}) {
        const geo::Planar a = map.forward(p);
        const geo::Planar b = zone.forward(p);
        EXPECT_NEAR(a.x, b.x, 1e-3) << p.lon;
        EXPECT_NEAR(a.y, b.y, 1e-3) << p.lat;
        const geo::LonLat back = map.inverse(a);
        EXPECT_NEAR(back.lon, p.lon, 1e-9);
        EXPECT_NEAR(back.lat, p.lat, 1e-9);
    }
    EXPECT_DOUBLE_EQ(map.forward({117, 30}).x, 500000);
    EXPECT_TRUE(std::isnan(map.forward({117, 95}).y));
}

TEST(MapGrid, ExtentAndCellRules) {
    // (0,0), (0,1), (5,0), (5,3): nearest distances 1, 1, 3, 3, median 2.
    const std::vector<geo::Planar> samples = {{0, 0}, {0, 1}, {5, 0}, {5, 3}};
    const std::vector<geo::Planar> boundary = {{-10, -20}, {30, 5}, {12, 40}};
    EXPECT_DOUBLE_EQ(geo::median_nearest_distance(samples), 2);
    EXPECT_DOUBLE_EQ(geo::median_nearest_distance(std::vector<geo::Planar>{{0, 0}, {0, 4}, {9, 0}}),
                     4);
    const geo::Extent given{1, 2, 3, 4};
    EXPECT_EQ(geo::map_extent(given, boundary, samples), given);
    EXPECT_EQ(geo::map_extent(std::nullopt, boundary, samples), (geo::Extent{-10, -20, 30, 40}));
    EXPECT_EQ(geo::map_extent(std::nullopt, {}, samples), (geo::Extent{-2, -2, 7, 5}));
    EXPECT_EQ(geo::map_extent(std::nullopt, {}, {}), std::nullopt);

    struct Case {
        geo::Extent extent;
        std::optional<double> cell;
        geo::Grid grid;
    };
    const Case cases[] = {
        // The longer side / 400: 400 cells along it, the other side rounded up.
        {{500000, 3900000, 540000, 3930010}, std::nullopt, {500000, 3930010, 100, 400, 301}},
        {{0, 0, 1000, 4000}, std::nullopt, {0, 4000, 10, 100, 400}},
        // A side over whole cells by a rounding error only takes no more cell.
        {{0.1, 0, 0.7, 0.3}, 0.1, {0.1, 0.3, 0.1, 6, 3}},
        {{0, 0, 1005, 700}, 10.0, {0, 700, 10, 101, 70}},
        {{0, 0, 5, 5}, 250.0, {0, 5, 250, 1, 1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(geo::make_grid(c.extent, c.cell), c.grid) << c.extent.xmax;
    EXPECT_THROW(geo::make_grid({0, 0, 1, 1}, 0.0), std::invalid_argument);
    EXPECT_THROW(geo::make_grid({0, 0, 1e6, 1e6}, 0.1), std::invalid_argument);
    EXPECT_THROW(geo::make_grid({0, 0, 0, 1}), std::invalid_argument);

    EXPECT_EQ(geo::parse_extent(" 500000, 3900000 ,540000,3930000"),
              (geo::Extent{500000, 3900000, 540000, 3930000}));
    for (const char* bad : {"1,2,3", "1,2,3,4,5", "3,2,1,4", "1,2,3,nan", "1,,3,4", "a,b,c,d"})
        EXPECT_EQ(geo::parse_extent(bad), std::nullopt) << bad;
}

// Four tiles cut from a grid and made as grids of their own extents are the
// whole grid cell for cell: every cell once, at the whole cell's centre.
TEST(MapGrid, FourTilesAreTheWholeGrid) {
    struct Case {
        geo::Extent extent;
        double cell;
    };
    const Case cases[] = {
        {{500000, 3900000, 510000, 3906000}, 100},
        {{512345.6, 3901234.5, 523456.7, 3912345.6}, 37.5},  // cells reach past the extent
        {{0, 0, 3, 1}, 1},                                   // fewer cells than tiles down
    };
    for (const Case& c : cases) {
        const geo::Grid whole = geo::make_grid(c.extent, c.cell);
        std::vector<int> seen(whole.size(), 0);
        for (const geo::Extent& extent : geo::tile_extents(whole, 2, 2)) {
            const geo::Grid tile = geo::make_grid(extent, c.cell);
            const auto offset = geo::tile_offset(whole, tile);
            ASSERT_TRUE(offset) << extent.xmin << " " << extent.ymax;
            for (std::size_t r = 0; r < tile.rows; ++r)
                for (std::size_t col = 0; col < tile.cols; ++col) {
                    ++seen[(offset->row + r) * whole.cols + offset->col + col];
                    EXPECT_NEAR(tile.x(col), whole.x(offset->col + col), 1e-6);
                    EXPECT_NEAR(tile.y(r), whole.y(offset->row + r), 1e-6);
                }
        }
        EXPECT_EQ(seen, std::vector<int>(whole.size(), 1)) << c.extent.xmin;
    }
    // A tile off the whole grid's cell corners is no part of it.
    const geo::Grid whole = geo::make_grid({0, 0, 100, 100}, 10.0);
    EXPECT_FALSE(geo::tile_offset(whole, geo::make_grid({5, 0, 50, 50}, 10.0)));
    EXPECT_FALSE(geo::tile_offset(whole, geo::make_grid({0, 0, 50, 50}, 5.0)));
}

}  // namespace
