// The regional report's zoning map: each cell the class of its nearest plot
// on a grid of nine cells worked by hand, and a run's map with its legend
// (the grades as the report names them, the mean rates, the shares), none
// from fewer than three located plots.
#include "report/zoning_map.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "geo/clip.h"
#include "report/regional_chart.h"
#include "report/regional_report.h"

namespace {

TEST(ZoningMap, EachCellTakesTheClassOfItsNearestPlot) {
    // Centres at x = 5, 15, 25 and y = 25, 15, 5; plots at the corners
    // (0, 30), (30, 0) and (30, 30) of classes 2, 0 and 1. Equal distances
    // go to the first plot: (15, 25) lies as far from the first as from the
    // third, (15, 15) from all three, (25, 15) from the second and third.
    const geo::Grid grid{0, 30, 10, 3, 3};
    const std::vector<geo::Planar> plots = {{0, 30}, {30, 0}, {30, 30}};
    const std::vector<std::int32_t> classes = {2, 0, 1};
    std::vector<std::int32_t> regions(9, 0);
    regions[6] = geo::kOutside;  // the south-west cell
    EXPECT_EQ(report::nearest_classes(grid, plots, classes, regions),
              (std::vector<std::int32_t>{2, 2, 1, 2, 2, 0, -1, 0, 0}));
    EXPECT_EQ(report::nearest_classes(grid, {}, {}, regions), std::vector<std::int32_t>(9, -1));
}

report::RegionalPlot located(double lon, double lat, std::size_t grade, double rate) {
    report::RegionalPlot p;
    p.levels = {"山东省", "临沂市", "莒南县", lon < 118.55 ? "西乡" : "东乡", "", "", ""};
    p.point = geo::LonLat{lon, lat};
    p.plan.grade = grade;
    p.plan.rate = rate;
    return p;
}

TEST(ZoningMap, TheRunsPlotsByGradeWithTheirMeanRates) {
    report::RegionalOutcome o;
    o.grades.resize(2);
    o.grades[0].grade = {15, 15, 15};
    o.grades[1].grade = {12, 10, 14};
    o.plots = {located(118.46, 35.46, 0, 30), located(118.47, 35.58, 0, 50),
               located(118.64, 35.46, 1, 82.5), located(118.65, 35.58, 1, 80),
               located(118.55, 35.52, 1, 75)};
    o.plots.push_back(o.plots[0]);  // stopped: neither drawn nor counted
    o.plots.back().stop = calc::FormulaStop{};
    for (const report::RegionalPlot& p : o.plots) o.grades[*p.plan.grade].plots += p.served();

    const std::optional<report::MapDrawing> map = report::zoning_drawing(o, nullptr);
    ASSERT_TRUE(map);
    EXPECT_EQ(map->title, "山东省临沂市莒南县施肥分区图");
    ASSERT_EQ(map->legend.size(), 2u);
    EXPECT_EQ(map->legend[0].name, "配方1：15-15-15");
    EXPECT_EQ(map->legend[0].detail, "平均每亩用量40公斤");
    EXPECT_EQ(map->legend[1].name, "配方2：12-10-14");
    EXPECT_EQ(map->legend[1].detail, "平均每亩用量79.2公斤");
    EXPECT_EQ(map->legend[0].colour, report::kGradeColours[0]);
    EXPECT_EQ(map->legend[1].colour, report::kGradeColours[1]);
    EXPECT_EQ(map->samples.size(), 5u);
    // The west two plots' zone against the east three's, and no cell beyond
    // the plots' buffered hull.
    std::size_t cells[2] = {0, 0};
    for (const std::int32_t c : map->classes)
        if (c >= 0) ++cells[c];
    ASSERT_GT(cells[0], 0u);
    ASSERT_GT(cells[1], cells[0]);
    const double share0 = 100.0 * static_cast<double>(cells[0]) / (cells[0] + cells[1]);
    EXPECT_EQ(map->legend[0].share, report::map_share_text(share0));
    EXPECT_EQ(map->classes.front(), -1);  // the north-west corner, beyond the hull
    const geo::Grid& g = map->grid;
    for (std::size_t i = 0; i < 5; ++i) {
        const geo::Planar p = map->samples[i];
        const auto c = static_cast<std::size_t>((p.x - g.xmin) / g.cell);
        const auto r = static_cast<std::size_t>((g.ymax - p.y) / g.cell);
        ASSERT_TRUE(c < g.cols && r < g.rows) << i;
        EXPECT_EQ(map->classes[r * g.cols + c], static_cast<std::int32_t>(*o.plots[i].plan.grade))
            << i;
    }

    // Two located plots are too few: the others have no point.
    for (std::size_t i = 2; i < o.plots.size(); ++i) o.plots[i].point.reset();
    EXPECT_FALSE(report::zoning_drawing(o, nullptr));
}

}  // namespace
