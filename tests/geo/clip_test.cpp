// The clip of a nutrient map and its grade areas: cells inside a polygon
// with a hole and townships that share an edge, the samples' buffered hull,
// boundary files with their township names, hectares and percent by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "calc/soil_grades.h"
#include "geo/clip.h"
#include "geo/grade_areas.h"
#include "support/temp_dir.h"

namespace {

using testing_support::TempDir;
using testing_support::write_text;

// The cells as rows of text from the north: '.' outside, else the region's digit.
std::vector<std::string> picture(const geo::Grid& grid, const std::vector<std::int32_t>& cells) {
    std::vector<std::string> rows;
    for (std::size_t r = 0; r < grid.rows; ++r) {
        std::string row;
        for (std::size_t c = 0; c < grid.cols; ++c) {
            const std::int32_t v = cells[r * grid.cols + c];
            row += v == geo::kOutside ? '.' : static_cast<char>('0' + v);
        }
        rows.push_back(row);
    }
    return rows;
}

// The crossing-number test of one point, the other way to the same answer.
bool holds(const geo::PlanarPolygon& polygon, geo::Planar p) {
    bool in = false;
    for (const auto& ring : polygon.rings)
        for (std::size_t i = 0; i < ring.size(); ++i) {
            const geo::Planar a = ring[i];
            const geo::Planar b = ring[(i + 1) % ring.size()];
            if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y))
                in = !in;
        }
    return in;
}

TEST(MapClip, TownshipsWithAHoleAndASharedEdge) {
    // Centres on whole x: x = 0 on township 0's west edge, x = 4 on the
    // edge both share.
    const geo::Grid grid = geo::make_grid({-0.5, 0, 7.5, 6}, 1.0);
    // Township 0: the square 0–4 × 0–6 with the hole 1–3 × 2–4; township 1
    // the triangle east of it, its west edge x = 4 shared with township 0.
    const std::vector<geo::Township> townships = {
        {"大店镇",
         {{{{{0, 0}, {4, 0}, {4, 6}, {0, 6}, {0, 0}}, {{1, 2}, {3, 2}, {3, 4}, {1, 4}}}}}},
        {"板泉镇", {{{{{4, 0}, {8, 0}, {4, 6}}}}}},
    };
    EXPECT_EQ(picture(grid, geo::township_cells(grid, townships)), (std::vector<std::string>{
                                                                       "00001...",
                                                                       "00001...",
                                                                       "0..011..",
                                                                       "0..0111.",
                                                                       "0000111.",
                                                                       "00001111",
                                                                   }));

    // A star with many edges on a finer grid: every centre as the crossing
    // test tells it.
    geo::PlanarPolygon star;
    star.rings.emplace_back();
    std::mt19937 random(7);
    std::uniform_real_distribution<double> radius(10, 48);
    for (int k = 0; k < 97; ++k) {
        const double angle = 2 * M_PI * k / 97;
        const double r = radius(random);
        star.rings[0].push_back({50 + r * std::cos(angle), 50 + r * std::sin(angle)});
    }
    const geo::Grid fine = geo::make_grid({0, 0, 100, 100}, 0.37);
    const std::vector<std::int32_t> cells =
        geo::township_cells(fine, std::vector<geo::Township>{{"", {star}}});
    std::size_t inside = 0;
    for (std::size_t r = 0; r < fine.rows; ++r)
        for (std::size_t c = 0; c < fine.cols; ++c) {
            const bool in = cells[r * fine.cols + c] == 0;
            inside += in ? 1 : 0;
            ASSERT_EQ(in, holds(star, {fine.x(c), fine.y(r)})) << r << " " << c;
        }
    EXPECT_GT(inside, fine.size() / 5);
}

TEST(MapClip, BufferedHullOfTheSamples) {
    // The square 2–8 × 2–8 (its inner point no vertex) buffered by 1.5:
    // a cell is in when its centre lies within 1.5 of the square.
    const std::vector<geo::Planar> samples = {{2, 2}, {8, 2}, {8, 8}, {2, 8}, {5, 5}, {5, 2}};
    const geo::Grid grid = geo::make_grid({0, 0, 10, 10}, 0.5);
    const std::vector<std::int32_t> cells = geo::hull_cells(grid, samples, 1.5);
    for (std::size_t r = 0; r < grid.rows; ++r)
        for (std::size_t c = 0; c < grid.cols; ++c) {
            const double dx = std::max(0.0, std::abs(grid.x(c) - 5) - 3);
            const double dy = std::max(0.0, std::abs(grid.y(r) - 5) - 3);
            EXPECT_EQ(cells[r * grid.cols + c] == 0, std::hypot(dx, dy) <= 1.5) << r << " " << c;
        }
    // Samples on a line: the band around it with round ends, its edge in.
    const std::vector<geo::Planar> line = {{2, 5}, {5, 5}, {8, 5}};
    const std::vector<std::int32_t> band =
        geo::hull_cells(geo::make_grid({0, 3, 10, 7}, 1.0), line, 1.5);
    EXPECT_EQ(picture(geo::make_grid({0, 3, 10, 7}, 1.0), band), (std::vector<std::string>{
                                                                     "..000000..",
                                                                     ".00000000.",
                                                                     ".00000000.",
                                                                     "..000000..",
                                                                 }));
    EXPECT_EQ(geo::convex_hull(samples).size(), 4u);

    std::vector<double> values(grid.size(), 7.5);
    geo::clip_values(values, cells);
    EXPECT_EQ(values.front(), geo::kNoData);
    EXPECT_EQ(values[10 * grid.cols + 10], 7.5);
}

TEST(MapClip, BoundaryFilesAndTheirTownshipNames) {
    TempDir dir;
    const auto layer = [](const std::string& field) {
        return R"({"type": "FeatureCollection", "features": [{"type": "Feature", "properties":
            {"名称": "临沭县", ")" +
               field + R"(": "大店镇"}, "geometry": {"type": "Polygon",
            "coordinates": [[[117, 35], [117.1, 35], [117.1, 35.1], [117, 35]]]}}]})";
    };
    struct Case {
        std::string field;
        std::string name_field;
        std::string name;
    };
    const Case cases[] = {{"name", "name", "大店镇"},
                          {"NAME", "NAME", "大店镇"},
                          {"乡", "乡", "大店镇"},
                          {"代码", "", ""}};
    const geo::MapProjection projection(117);
    for (const Case& c : cases) {
        write_text(dir / "边界.geojson", layer(c.field));
        const geo::MapBoundary boundary = geo::read_map_boundary(dir / "边界.geojson", projection);
        ASSERT_EQ(boundary.reason, "") << c.field;
        EXPECT_EQ(boundary.name_field, c.name_field);
        ASSERT_EQ(boundary.townships.size(), 1u);
        EXPECT_EQ(boundary.townships[0].name, c.name);
        EXPECT_NEAR(boundary.townships[0].polygons[0].rings[0][0].x, 500000, 1e-6);
    }
    write_text(dir / "坏.geojson", "{not json");
    const std::string reason = geo::read_map_boundary(dir / "坏.geojson", projection).reason;
    EXPECT_NE(reason.find("坏.geojson"), std::string::npos) << reason;
    write_text(dir / "点.geojson", R"({"type": "FeatureCollection", "features": [{"type": "Feature",
        "properties": {}, "geometry": {"type": "Point", "coordinates": [117, 35]}}]})");
    EXPECT_NE(geo::read_map_boundary(dir / "点.geojson", projection).reason.find("没有多边形"),
              std::string::npos);
}

TEST(MapGrades, HectaresAndPercentPerTownship) {
    const calc::GradeScale scale{.nutrient = "有效磷",
                                 .unit = "mg/kg",
                                 .names = {"一级", "二级", "三级"},
                                 .bounds = {20, 10},
                                 .order = calc::ScaleOrder::falling};
    // 2 rows × 3 cells of 200 m (4 ha each); the last cell is no data.
    const geo::Grid grid{.xmin = 0, .ymax = 400, .cell = 200, .cols = 3, .rows = 2};
    const std::vector<double> values = {25, 20, 10, 5, 21, geo::kNoData};
    const std::vector<std::int32_t> grades = geo::grade_cells(values, scale);
    EXPECT_EQ(grades, (std::vector<std::int32_t>{0, 1, 2, 2, 0, geo::kNoGrade}));
    // Regions: 0 and 2 are both 大店镇, 1 is 板泉镇, one cell outside all.
    const std::vector<std::int32_t> regions = {0, 1, 2, geo::kOutside, 0, geo::kOutside};
    const std::vector<std::string> names = {"大店镇", "板泉镇", "大店镇"};
    const geo::GradeAreas areas = geo::grade_areas(grid, grades, scale, regions, names);

    const auto expect = [](const geo::AreaGrades& area, const std::string& name, double hectares,
                           const std::vector<double>& grade_hectares,
                           const std::vector<double>& percent) {
        EXPECT_EQ(area.name, name);
        EXPECT_DOUBLE_EQ(area.hectares, hectares) << name;
        ASSERT_EQ(area.grades.size(), 3u);
        for (std::size_t g = 0; g < 3; ++g) {
            EXPECT_EQ(area.grades[g].grade, std::vector<std::string>({"一级", "二级", "三级"})[g]);
            EXPECT_DOUBLE_EQ(area.grades[g].hectares, grade_hectares[g]) << name << g;
            EXPECT_DOUBLE_EQ(area.grades[g].percent, percent[g]) << name << g;
        }
    };
    expect(areas.whole, "", 20, {8, 4, 8}, {40, 20, 40});
    ASSERT_EQ(areas.townships.size(), 2u);
    expect(areas.townships[0], "大店镇", 12, {8, 0, 4}, {200.0 / 3, 0, 100.0 / 3});
    expect(areas.townships[1], "板泉镇", 4, {0, 4, 0}, {0, 100, 0});
    // Unnamed townships give no table.
    EXPECT_TRUE(geo::grade_areas(grid, grades, scale, regions, std::vector<std::string>(3))
                    .townships.empty());
}

}  // namespace
