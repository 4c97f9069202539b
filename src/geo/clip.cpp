#include "geo/clip.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

#include "geo/boundaries.h"

namespace geo {

namespace {

// The first column whose centre lies at or east of `x` (`inclusive`), or
// strictly east of it; cols when none.
std::size_t first_column(const Grid& grid, double x, bool inclusive) {
    const double estimate = std::ceil((x - grid.xmin) / grid.cell - 0.5);
    auto c = static_cast<std::size_t>(std::clamp(estimate, 0.0, static_cast<double>(grid.cols)));
    const auto beyond = [&](std::size_t col) {
        return inclusive ? grid.x(col) >= x : grid.x(col) > x;
    };
    while (c > 0 && beyond(c - 1)) --c;
    while (c < grid.cols && !beyond(c)) ++c;
    return c;
}

// The first row whose centre lies south of `y` (strictly, or at it when
// `inclusive`); rows when none.
std::size_t first_row(const Grid& grid, double y, bool inclusive) {
    const double estimate = std::floor((grid.ymax - y) / grid.cell - 0.5);
    auto r = static_cast<std::size_t>(std::clamp(estimate, 0.0, static_cast<double>(grid.rows)));
    const auto below = [&](std::size_t row) {
        return inclusive ? grid.y(row) <= y : grid.y(row) < y;
    };
    while (r > 0 && below(r - 1)) --r;
    while (r < grid.rows && !below(r)) ++r;
    return r;
}

// Marks with `region` the unmarked cells whose centre the polygon holds.
void fill_polygon(const Grid& grid, const PlanarPolygon& polygon, std::int32_t region,
                  std::vector<std::int32_t>& cells) {
    double top = -std::numeric_limits<double>::infinity();
    double bottom = std::numeric_limits<double>::infinity();
    for (const auto& ring : polygon.rings)
        for (const Planar& p : ring) {
            top = std::max(top, p.y);
            bottom = std::min(bottom, p.y);
        }
    if (!(top > bottom)) return;
    const std::size_t row0 = first_row(grid, top, false);
    const std::size_t row1 = first_row(grid, bottom, false);
    if (row0 >= row1) return;
    std::vector<std::vector<double>> crossings(row1 - row0);
    for (const auto& ring : polygon.rings) {
        for (std::size_t i = 0; i < ring.size(); ++i) {
            const Planar& a = ring[i];
            const Planar& b = ring[(i + 1) % ring.size()];
            if (a.y == b.y || !std::isfinite(a.x + a.y + b.x + b.y)) continue;
            // The rows whose centre line y meets the edge: low ≤ y < high.
            const std::size_t first = first_row(grid, std::max(a.y, b.y), false);
            const std::size_t last = first_row(grid, std::min(a.y, b.y), false);
            const double slope = (b.x - a.x) / (b.y - a.y);
            for (std::size_t r = first; r < last; ++r)
                crossings[r - row0].push_back(a.x + (grid.y(r) - a.y) * slope);
        }
    }
    for (std::size_t k = 0; k < crossings.size(); ++k) {
        std::vector<double>& xs = crossings[k];
        std::sort(xs.begin(), xs.end());
        const std::size_t row = row0 + k;
        for (std::size_t i = 0; i + 1 < xs.size(); i += 2) {
            const std::size_t c1 = first_column(grid, xs[i + 1], true);
            for (std::size_t c = first_column(grid, xs[i], true); c < c1; ++c) {
                std::int32_t& cell = cells[row * grid.cols + c];
                if (cell == kOutside) cell = region;
            }
        }
    }
}

double cross(Planar o, Planar a, Planar b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Where the horizontal line at y meets a convex polygon, the edge included.
std::optional<std::pair<double, double>> slice(std::span<const Planar> polygon, double y) {
    double lo = std::numeric_limits<double>::infinity();
    double hi = -lo;
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const Planar a = polygon[i];
        const Planar b = polygon[(i + 1) % polygon.size()];
        if (y < std::min(a.y, b.y) || y > std::max(a.y, b.y)) continue;
        if (a.y == b.y) {
            lo = std::min({lo, a.x, b.x});
            hi = std::max({hi, a.x, b.x});
        } else {
            const double x = a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y);
            lo = std::min(lo, x);
            hi = std::max(hi, x);
        }
    }
    if (lo > hi) return std::nullopt;
    return std::pair(lo, hi);
}

// Where the row at y meets the hull buffered by d: the union of the hull,
// a disk of radius d at each vertex and a band of width d outside each
// edge, which is convex, so its slice is one interval.
std::optional<std::pair<double, double>> buffered_slice(const std::vector<Planar>& hull, double d,
                                                        double y) {
    double lo = std::numeric_limits<double>::infinity();
    double hi = -lo;
    const auto take = [&](std::optional<std::pair<double, double>> part) {
        if (!part) return;
        lo = std::min(lo, part->first);
        hi = std::max(hi, part->second);
    };
    for (const Planar& v : hull) {
        const double dy = y - v.y;
        if (std::abs(dy) <= d) {
            const double s = std::sqrt(d * d - dy * dy);
            take(std::pair(v.x - s, v.x + s));
        }
    }
    if (hull.size() >= 3) take(slice(hull, y));
    if (hull.size() >= 2 && d > 0) {
        for (std::size_t i = 0; i < hull.size(); ++i) {
            const Planar a = hull[i];
            const Planar b = hull[(i + 1) % hull.size()];
            const double length = std::hypot(b.x - a.x, b.y - a.y);
            // Outward for a counter-clockwise hull; both sides for a line.
            const Planar n{(b.y - a.y) / length * d, -(b.x - a.x) / length * d};
            const Planar band[4] = {a, b, {b.x + n.x, b.y + n.y}, {a.x + n.x, a.y + n.y}};
            take(slice(band, y));
        }
    }
    if (lo > hi) return std::nullopt;
    return std::pair(lo, hi);
}

}  // namespace

BoundaryLayer read_map_layer(const std::filesystem::path& path) {
    BoundaryLayer layer = read_boundaries(path);
    if (!layer.reason.empty()) return layer;
    std::string field;
    for (const std::string& name : layer.text_fields) {
        const bool is_name =
            name.size() == 4 && std::equal(name.begin(), name.end(), "name",
                                           [](char a, char b) { return (a | 0x20) == b; });
        if (is_name || (field.empty() && name == "乡")) field = name;
        if (is_name) break;
    }
    if (!field.empty() && field != layer.name_field) {
        layer = read_boundaries(path, field);
        if (!layer.reason.empty()) return layer;
    }
    layer.name_field = field;
    if (field.empty())
        for (Boundary& boundary : layer.boundaries) boundary.name.clear();
    return layer;
}

MapBoundary project_boundary(const BoundaryLayer& layer, const MapProjection& projection) {
    MapBoundary out;
    out.name_field = layer.name_field;
    out.reason = layer.reason;
    for (const Boundary& boundary : layer.boundaries) {
        Township township{.name = boundary.name, .polygons = {}};
        for (const Polygon& polygon : boundary.polygons) {
            PlanarPolygon planar;
            for (const auto& ring : polygon.rings) {
                std::vector<Planar> points(ring.size());
                projection.forward(ring, points);
                planar.rings.push_back(std::move(points));
            }
            township.polygons.push_back(std::move(planar));
        }
        out.townships.push_back(std::move(township));
    }
    return out;
}

MapBoundary read_map_boundary(const std::filesystem::path& path, const MapProjection& projection) {
    return project_boundary(read_map_layer(path), projection);
}

std::vector<Planar> boundary_points(std::span<const Township> townships) {
    std::vector<Planar> points;
    for (const Township& township : townships)
        for (const PlanarPolygon& polygon : township.polygons)
            for (const auto& ring : polygon.rings)
                for (const Planar& p : ring)
                    if (std::isfinite(p.x) && std::isfinite(p.y)) points.push_back(p);
    return points;
}

std::vector<std::int32_t> township_cells(const Grid& grid, std::span<const Township> townships) {
    std::vector<std::int32_t> cells(grid.size(), kOutside);
    for (std::size_t t = 0; t < townships.size(); ++t)
        for (const PlanarPolygon& polygon : townships[t].polygons)
            fill_polygon(grid, polygon, static_cast<std::int32_t>(t), cells);
    return cells;
}

std::vector<Planar> convex_hull(std::span<const Planar> points) {
    std::vector<Planar> sorted(points.begin(), points.end());
    std::sort(sorted.begin(), sorted.end(),
              [](Planar a, Planar b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    sorted.erase(std::unique(sorted.begin(), sorted.end(),
                             [](Planar a, Planar b) { return a.x == b.x && a.y == b.y; }),
                 sorted.end());
    if (sorted.size() < 3) return sorted;
    std::vector<Planar> hull(2 * sorted.size());
    std::size_t k = 0;
    for (const Planar& p : sorted) {  // the lower chain
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], p) <= 0) --k;
        hull[k++] = p;
    }
    for (std::size_t i = sorted.size() - 1, lower = k + 1; i-- > 0;) {  // the upper chain
        while (k >= lower && cross(hull[k - 2], hull[k - 1], sorted[i]) <= 0) --k;
        hull[k++] = sorted[i];
    }
    hull.resize(k - 1);  // the last is the first again
    return hull;
}

std::vector<std::int32_t> hull_cells(const Grid& grid, std::span<const Planar> points,
                                     double distance) {
    std::vector<std::int32_t> cells(grid.size(), kOutside);
    const std::vector<Planar> hull = convex_hull(points);
    if (hull.empty()) return cells;
    for (std::size_t r = 0; r < grid.rows; ++r) {
        const auto span = buffered_slice(hull, distance, grid.y(r));
        if (!span) continue;
        const std::size_t c1 = first_column(grid, span->second, false);
        for (std::size_t c = first_column(grid, span->first, true); c < c1; ++c)
            cells[r * grid.cols + c] = 0;
    }
    return cells;
}

void clip_values(std::span<double> values, std::span<const std::int32_t> regions) {
    for (std::size_t i = 0; i < values.size() && i < regions.size(); ++i)
        if (regions[i] == kOutside) values[i] = kNoData;
}

}  // namespace geo
