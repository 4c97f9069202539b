/*
 * Points in degrees become metres on a transverse Mercator plane, and a grid of square cells is
 * laid over an extent of that plane. The central meridian follows from the points, and the extent
 * from what was given, the boundary or the samples, in that order. Grids are anchored at their
 * north-west corner, with rows counted southwards. Tiles are cut along cell edges, so that
 * tile_offset can find a tile's whole-cell place in the full grid.
 */
#include "geo/grid.h"

#include <proj.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <stdexcept>
#include <string>
#include <vector>

#include "calc/numbers.h"

namespace geo {

namespace {

constexpr double kWholeTolerance = 1e-9;

// ⌈quotient⌉, a quotient within 1e-9 of a whole number taken as it.
std::size_t whole_cells(double quotient) {
    // Division leaves tiny remainders: 3.0000000000000004 must give 3 cells, not 4, while 10.2
    // gives 11. The lower bound of 1 matters for a quotient so small that it is taken as 0.
    const double nearest = std::round(quotient);
    const double cells =
        std::abs(quotient - nearest) <= kWholeTolerance ? nearest : std::ceil(quotient);
    return static_cast<std::size_t>(std::max(cells, 1.0));
}

}  // namespace

std::optional<int> map_meridian(std::span<const LonLat> points) {
    if (points.empty()) return std::nullopt;
    double sum = 0;
    // The mean longitude is rounded to a multiple of 3°: 117.396 / 3 = 39.132 gives 39 and so 117,
    // while 118.5 / 3 = 39.5 gives 40 and so 120.
    for (const LonLat& p : points) sum += p.lon;
    // std::round takes an exact half away from zero.
    return 3 * static_cast<int>(std::round(sum / static_cast<double>(points.size()) / 3));
}

std::string map_crs(int meridian) {
    // The false easting gives the central meridian x = 500,000, so points some way west of it
    // still have a positive x.
    return "+proj=tmerc +lat_0=0 +lon_0=" + std::to_string(meridian) +
           " +k=1 +x_0=500000 +y_0=0 +ellps=GRS80 +units=m";
}

// Owns the PROJ handles. The operation was made in the context and is destroyed before it. Either
// may be null, since a constructor that throws midway still destroys this. PROJ handles must not
// be used by two threads at once, so each thread needs its own projection.
struct MapProjection::State {
    PJ_CONTEXT* context = nullptr;
    PJ* operation = nullptr;
    ~State() {
        if (operation) proj_destroy(operation);
        if (context) proj_context_destroy(context);
    }
};

MapProjection::MapProjection(int meridian)
    : meridian_(meridian), crs_(map_crs(meridian)), state_(std::make_unique<State>()) {
    state_->context = proj_context_create();
    if (!state_->context) throw std::runtime_error("无法建立投影：PROJ 无法启动");
    proj_log_level(state_->context, PJ_LOG_NONE);
    state_->operation = proj_create(state_->context, crs_.c_str());
    if (!state_->operation) {
        const int error = proj_context_errno(state_->context);
        throw std::runtime_error("无法建立投影“" + crs_ + "”：" +
                                 proj_context_errno_string(state_->context, error));
    }
}

// Defined here because unique_ptr needs the complete State to destroy it. A projection that was
// moved from has no state and can no longer transform.
MapProjection::~MapProjection() = default;
MapProjection::MapProjection(MapProjection&&) noexcept = default;
MapProjection& MapProjection::operator=(MapProjection&&) noexcept = default;

Planar MapProjection::forward(LonLat point) const {
    Planar out;
    forward(std::span(&point, 1), std::span(&out, 1));
    return out;
}

void MapProjection::forward(std::span<const LonLat> in, std::span<Planar> out) const {
    // Converts only as many points as both spans hold; further entries of `out` stay untouched.
    const std::size_t n = std::min(in.size(), out.size());
    // PROJ takes radians for this kind of definition. The angles are put into `out` and
    // transformed there, so no second buffer is needed.
    for (std::size_t i = 0; i < n; ++i) out[i] = {proj_torad(in[i].lon), proj_torad(in[i].lat)};
    if (n == 0) return;
    // The stride of one Planar lets PROJ walk the x and y members inside the array; height and
    // time are not given.
    proj_trans_generic(state_->operation, PJ_FWD, &out[0].x, sizeof(Planar), n, &out[0].y,
                       sizeof(Planar), n, nullptr, 0, 0, nullptr, 0, 0);
    // PROJ marks a failed point with infinities. Both coordinates become NaN, so that a half-valid
    // point never gets out.
    for (std::size_t i = 0; i < n; ++i)
        if (!std::isfinite(out[i].x) || !std::isfinite(out[i].y))
            out[i] = {std::numeric_limits<double>::quiet_NaN(),
                      std::numeric_limits<double>::quiet_NaN()};
}

LonLat MapProjection::inverse(Planar point) const {
    // `point` is this function's own copy, so it can be overwritten with the radians.
    proj_trans_generic(state_->operation, PJ_INV, &point.x, sizeof(Planar), 1, &point.y,
                       sizeof(Planar), 1, nullptr, 0, 0, nullptr, 0, 0);
    if (!std::isfinite(point.x) || !std::isfinite(point.y))
        return {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN()};
    return {proj_todeg(point.x), proj_todeg(point.y)};
}

std::optional<Extent> parse_extent(std::string_view text) {
    double v[4];
    std::size_t start = 0;
    for (int i = 0; i < 4; ++i) {
        const std::size_t comma = text.find(',', start);
        // The first three numbers need a comma behind them and the fourth must have none: "1,2,3"
        // fails at the third number, "1,2,3,4,5" at the fourth.
        if ((i < 3) == (comma == std::string_view::npos)) return std::nullopt;
        const std::string_view part =
            text.substr(start, comma == std::string_view::npos ? text.npos : comma - start);
        const std::optional<double> number = calc::parse_real(part);
        if (!number || !std::isfinite(*number)) return std::nullopt;
        v[i] = *number;
        start = comma + 1;
    }
    // An extent without width or height is refused as well as one with its corners exchanged.
    if (!(v[0] < v[2]) || !(v[1] < v[3])) return std::nullopt;
    return Extent{v[0], v[1], v[2], v[3]};
}

std::optional<Extent> bounding_box(std::span<const Planar> points) {
    if (points.empty()) return std::nullopt;
    Extent box{points[0].x, points[0].y, points[0].x, points[0].y};
    for (const Planar& p : points) {
        box.xmin = std::min(box.xmin, p.x);
        box.xmax = std::max(box.xmax, p.x);
        box.ymin = std::min(box.ymin, p.y);
        box.ymax = std::max(box.ymax, p.y);
    }
    return box;
}

Extent buffered(const Extent& extent, double distance) {
    return {extent.xmin - distance, extent.ymin - distance, extent.xmax + distance,
            extent.ymax + distance};
}

double median_nearest_distance(std::span<const Planar> points) {
    const std::size_t n = points.size();
    if (n < 2) return 0;
    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Sorted by x, the nearest neighbour is found by walking outwards from each point, and the
    // walk stops early instead of visiting all pairs.
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return points[a].x < points[b].x; });
    std::vector<double> nearest(n);
    for (std::size_t i = 0; i < n; ++i) {
        const Planar& p = points[order[i]];
        double best = std::numeric_limits<double>::infinity();  // squared
        const auto look = [&](std::size_t j) {
            const double dx = points[order[j]].x - p.x;
            // Points further along this way differ in x by at least as much, so none can be nearer
            // and the walk ends. With (0,0), (3,4) and (10,0), the last finds 65 at its neighbour
            // and stops at the first, as 100 ≥ 65.
            if (dx * dx >= best) return false;
            const double dy = points[order[j]].y - p.y;
            best = std::min(best, dx * dx + dy * dy);
            return true;
        };
        for (std::size_t j = i + 1; j < n && look(j); ++j) {
        }
        // The index is unsigned, so it is tested before it is lowered: the walk starts at i - 1
        // and ends after 0. It keeps the best distance of the walk to the east, which shortens it.
        for (std::size_t j = i; j-- > 0 && look(j);) {
        }
        nearest[i] = std::sqrt(best);
    }
    const std::size_t mid = n / 2;
    std::nth_element(nearest.begin(), nearest.begin() + static_cast<std::ptrdiff_t>(mid),
                     nearest.end());
    const double upper = nearest[mid];
    if (n % 2 == 1) return upper;
    // nth_element leaves nothing larger than `upper` before `mid`, so the largest value there is
    // the lower middle one. Distances 2, 4, 6, 9 give 4 and 6, and the median 5.
    const double lower =
        *std::max_element(nearest.begin(), nearest.begin() + static_cast<std::ptrdiff_t>(mid));
    return (lower + upper) / 2;
}

Grid make_grid(const Extent& extent, std::optional<double> cell) {
    // Written as negated comparisons so that a NaN is refused too.
    if (!(extent.width() > 0) || !(extent.height() > 0) || !std::isfinite(extent.width()) ||
        !std::isfinite(extent.height()))
        throw std::invalid_argument("地图范围为空");
    const double side =
        cell ? *cell : std::max(extent.width(), extent.height()) / kCellsAlongLongerSide;
    if (!(side > 0) || !std::isfinite(side)) throw std::invalid_argument("格网边长必须是正数");
    // The north-west corner stays fixed, so a part cell reaches past the east or south edge: 1,050
    // m by 400 m with cells of 100 m gives 11 columns and 4 rows, 50 m beyond the east edge.
    Grid grid{.xmin = extent.xmin, .ymax = extent.ymax, .cell = side, .cols = 0, .rows = 0};
    const double cols = extent.width() / side;
    const double rows = extent.height() / side;
    // Compared as doubles before any conversion, since a very small cell could give a count that
    // std::size_t cannot hold.
    if (cols * rows > static_cast<double>(kMaxGridCells))
        throw std::invalid_argument("格网太大：边长 " + calc::shortest_text(side) + " 米时有约 " +
                                    std::to_string(std::llround(cols * rows)) + " 个格子，最多 " +
                                    std::to_string(kMaxGridCells) + " 个");
    grid.cols = whole_cells(cols);
    grid.rows = whole_cells(rows);
    return grid;
}

std::optional<Extent> map_extent(const std::optional<Extent>& given,
                                 std::span<const Planar> boundary_points,
                                 std::span<const Planar> samples) {
    if (given) return given;
    // A boundary's box is used as it is; only the samples' box is widened. A single sample has the
    // distance 0, so its box stays empty and make_grid refuses it.
    if (auto box = bounding_box(boundary_points)) return box;
    auto box = bounding_box(samples);
    if (!box) return std::nullopt;
    return buffered(*box, median_nearest_distance(samples));
}

std::vector<Extent> tile_extents(const Grid& whole, std::size_t across, std::size_t down) {
    // No more tiles than cells, so each tile of a grid with cells has at least one column and row.
    // The inner max keeps the clamp's bounds in order for an empty grid.
    across = std::clamp<std::size_t>(across, 1, std::max<std::size_t>(whole.cols, 1));
    down = std::clamp<std::size_t>(down, 1, std::max<std::size_t>(whole.rows, 1));
    // Whole-number cuts spread the remainder: 10 columns in 3 parts are cut at 0, 3, 6 and 10.
    // Neighbours use the same cut, so tiles neither overlap nor leave a gap. Tiles are listed row
    // by row from the north-west.
    const auto cut = [](std::size_t count, std::size_t parts, std::size_t k) {
        return count * k / parts;
    };
    std::vector<Extent> tiles;
    for (std::size_t j = 0; j < down; ++j) {
        const auto top = static_cast<double>(cut(whole.rows, down, j));
        const auto bottom = static_cast<double>(cut(whole.rows, down, j + 1));
        for (std::size_t i = 0; i < across; ++i) {
            const auto left = static_cast<double>(cut(whole.cols, across, i));
            const auto right = static_cast<double>(cut(whole.cols, across, i + 1));
            tiles.push_back({whole.xmin + left * whole.cell, whole.ymax - bottom * whole.cell,
                             whole.xmin + right * whole.cell, whole.ymax - top * whole.cell});
        }
    }
    return tiles;
}

std::optional<TileOffset> tile_offset(const Grid& whole, const Grid& tile) {
    // The tolerance is relative to the cell, so it works alike for small and large cells.
    if (std::abs(tile.cell - whole.cell) > 1e-9 * whole.cell) return std::nullopt;
    const double col = (tile.xmin - whole.xmin) / whole.cell;
    const double row = (whole.ymax - tile.ymax) / whole.cell;
    // The offsets come from subtracting large coordinates, so they may miss a whole number by a
    // millionth of a cell. Negative ones are refused before the conversion to an unsigned type.
    if (std::abs(col - std::round(col)) > 1e-6 || std::abs(row - std::round(row)) > 1e-6 ||
        std::round(col) < 0 || std::round(row) < 0)
        return std::nullopt;
    TileOffset offset{static_cast<std::size_t>(std::round(col)),
                      static_cast<std::size_t>(std::round(row))};
    // A tile that starts inside the grid may still reach past its east or south edge.
    if (offset.col + tile.cols > whole.cols || offset.row + tile.rows > whole.rows)
        return std::nullopt;
    return offset;
}

}  // namespace geo
