// The map's geometry on plain values: the plot under the mouse, the scale
// bar's length and text, zooming about the mouse.
#include "ui/map_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace {

using ui::map::ScreenPoint;
using ui::map::View;

View view_at(double metres_per_pixel) {
    View v;
    v.centre_x = 500000;
    v.centre_y = 3900000;
    v.metres_per_pixel = metres_per_pixel;
    v.width = 800;
    v.height = 600;
    return v;
}

TEST(MapGeometry, FindsThePlotDrawnUnderTheMouse) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Two plots on the same spot (the later one is drawn on top), one apart,
    // one that could not be projected.
    const std::vector<geo::Planar> points = {
        {500000, 3900000}, {500100, 3900000}, {500100, 3900000}, {503000, 3902000}, {nan, nan}};
    const ui::map::PointGrid grid(points);
    const View v = view_at(10);  // 10 m a pixel: the second pair 10 px right of the centre
    struct Case {
        ScreenPoint at;
        double reach;
        std::optional<std::size_t> found;
    };
    const Case cases[] = {
        {{400, 300}, 7, 0},                // on the first
        {{403, 304}, 7, 0},                // 5 px off it
        {{406, 300}, 7, 2},                // nearer the pair: the one on top
        {{410, 307}, 7, 2},                // exactly at the reach
        {{410, 308}, 7, std::nullopt},     // just beyond it
        {{700, 100}, 7, 3},                // the far one
        {{100, 500}, 7, std::nullopt},     // nothing there
        {{-5000, -5000}, 7, std::nullopt}  // far outside the grid
    };
    for (const Case& c : cases)
        EXPECT_EQ(grid.under(v, c.at, c.reach), c.found) << c.at.x << "," << c.at.y;
    EXPECT_EQ(ui::map::PointGrid().under(v, {400, 300}, 7), std::nullopt);
}

TEST(MapGeometry, ScaleBarIsARoundLengthThatFits) {
    struct Case {
        double metres_per_pixel;
        double metres;
        const char* text;
    };
    const Case cases[] = {{1, 100, "100 米"},         {3, 200, "200 米"},   {0.05, 5, "5 米"},
                          {10, 1000, "1 公里"},       {25, 2000, "2 公里"}, {33, 5000, "5 公里"},
                          {1000, 100000, "100 公里"}, {0.1, 10, "10 米"}};
    for (const Case& c : cases) {
        const ui::map::ScaleBar bar = ui::map::scale_bar(view_at(c.metres_per_pixel), 160);
        EXPECT_DOUBLE_EQ(bar.metres, c.metres) << c.metres_per_pixel;
        EXPECT_EQ(bar.text, c.text) << c.metres_per_pixel;
        EXPECT_DOUBLE_EQ(bar.pixels, c.metres / c.metres_per_pixel);
        EXPECT_LE(bar.pixels, 160);
        EXPECT_GT(bar.pixels, 160 / 5.0 - 1e-9);
    }
}

TEST(MapGeometry, ZoomKeepsThePointUnderTheMouseAndStaysWithinItsLimits) {
    struct Case {
        double metres_per_pixel;
        ScreenPoint at;
        double factor;
        double after;  // metres a pixel
    };
    const Case cases[] = {{10, {100, 50}, 2, 5},
                          {10, {700, 580}, 0.5, 20},
                          {0.08, {400, 300}, 4, 0.05},
                          {15000, {10, 10}, 0.25, 20000},
                          {10, {250, 250}, 0, 10}};
    for (const Case& c : cases) {
        const View before = view_at(c.metres_per_pixel);
        const View after = ui::map::zoomed(before, c.at, c.factor);
        EXPECT_DOUBLE_EQ(after.metres_per_pixel, c.after) << c.factor;
        const geo::Planar was = before.to_plane(c.at), is = after.to_plane(c.at);
        EXPECT_NEAR(is.x, was.x, 1e-6);
        EXPECT_NEAR(is.y, was.y, 1e-6);
    }
    // A drag moves the map with the mouse.
    const View v = view_at(10);
    const View moved = ui::map::panned(v, 30, -20);
    const ScreenPoint s = moved.to_screen(v.to_plane({400, 300}));
    EXPECT_DOUBLE_EQ(s.x, 430);
    EXPECT_DOUBLE_EQ(s.y, 280);
}

}  // namespace
