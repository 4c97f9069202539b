// The geometry of the map of plots, on plain values: the view of the plane
// (Gauss-Krüger metres) on the canvas, fitting, zooming and panning it, the
// scale bar's length, and which plot lies under the mouse (a grid of the
// projected points).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "geo/projection.h"

namespace ui::map {

// A point on the canvas in pixels: x to the right, y down.
struct ScreenPoint {
    double x = 0;
    double y = 0;
};

// The extent of points in the plane; empty until a point is added.
struct Bounds {
    double min_x = 0, min_y = 0, max_x = 0, max_y = 0;
    bool empty = true;
    void add(geo::Planar p);  // points with NaN coordinates are passed over
};

// The closest and the farthest view: 20 pixels a metre, a province across a
// screen.
inline constexpr double kLeastMetresPerPixel = 0.05;
inline constexpr double kMostMetresPerPixel = 20000;

// The plane on the canvas, north up: the plane point at the canvas' centre
// and the metres one pixel spans.
struct View {
    double centre_x = 0, centre_y = 0;
    double metres_per_pixel = 1;
    int width = 1, height = 1;  // the canvas' size in pixels

    ScreenPoint to_screen(geo::Planar p) const {
        return {(p.x - centre_x) / metres_per_pixel + width / 2.0,
                height / 2.0 - (p.y - centre_y) / metres_per_pixel};
    }
    geo::Planar to_plane(ScreenPoint s) const {
        return {centre_x + (s.x - width / 2.0) * metres_per_pixel,
                centre_y - (s.y - height / 2.0) * metres_per_pixel};
    }
};

// The view that shows all of `bounds` on a canvas of that size, `margin`
// pixels kept free on every side; a single point (or none) at 2 metres a
// pixel.
View fitted(const Bounds& bounds, int width, int height, int margin);

// `factor` times closer (above 1) or farther (below 1), the plane point under
// `at` staying under it; the scale kept within the closest and the farthest
// view.
View zoomed(const View& view, ScreenPoint at, double factor);

// The map dragged by the mouse's move (dx, dy) in pixels.
View panned(const View& view, double dx, double dy);

// The same centre and scale on a canvas of another size.
View resized(const View& view, int width, int height);

// The scale bar: the longest of 1, 2 or 5 × 10ⁿ metres that is at most
// `most_pixels` long on the canvas, its length in pixels and its text
// ("500 米", "2 公里").
struct ScaleBar {
    double metres = 0;
    double pixels = 0;
    std::string text;
};
ScaleBar scale_bar(const View& view, double most_pixels);

// The projected points in a grid of square cells, for the point under the
// mouse without looking at every point.
class PointGrid {
  public:
    PointGrid() = default;
    // Points with NaN coordinates are never found.
    explicit PointGrid(std::span<const geo::Planar> points);

    // The point nearest to `at` within `radius` metres, of equally near ones
    // the last (drawn on top); none when no point is that near.
    std::optional<std::size_t> nearest(geo::Planar at, double radius) const;
    // The point drawn within `radius_pixels` of a canvas point.
    std::optional<std::size_t> under(const View& view, ScreenPoint at, double radius_pixels) const;

  private:
    std::vector<geo::Planar> points_;
    double origin_x_ = 0, origin_y_ = 0, cell_ = 1;
    std::int64_t columns_ = 0, rows_ = 0;
    std::vector<std::uint32_t> starts_;  // per cell, where its points begin in `items_`
    std::vector<std::uint32_t> items_;   // point indexes, cell by cell, ascending in each
};

}  // namespace ui::map
