// The plane and the grid of a nutrient map: the transverse Mercator of the
// samples' 3° zone on GRS80 (through PROJ), the map's extent and cell size,
// and the cells' centres. No Qt.
//
// Cells run in rows from the north: cell (row r, column c) is value
// r × cols + c of a raster, its centre at x = xmin + (c + ½)·cell,
// y = ymax − (r + ½)·cell. A grid starts at its extent's north-west corner
// and covers the extent with whole cells, so its last column and row may
// reach past the extent's east and south edges.
//
// Tiles. A tile is a grid of its own extent: with the same cell size and
// its north-west corner on a cell corner of the whole grid (xmin + i·cell,
// ymax − j·cell), its cells are the whole grid's cells there, centre for
// centre. tile_extents cuts a grid into such extents, the last ones
// reaching to the whole grid's own east and south edges, so that the tiles
// joined are the whole grid cell for cell (GDAL's gdalbuildvrt joins their
// GeoTIFFs).
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "geo/coordinates.h"
#include "geo/projection.h"

namespace geo {

// A cell without a value (outside the clip) in rasters and GeoTIFFs.
inline constexpr double kNoData = -9999;

// The central meridian of a map: L = 3 × round(mean longitude / 3), an
// exact half rounded away from zero; none without points. Unlike
// zone_meridian it is not kept within China's zones.
std::optional<int> map_meridian(std::span<const LonLat> points);

// The map's CRS as PROJ reads it:
// "+proj=tmerc +lat_0=0 +lon_0=L +k=1 +x_0=500000 +y_0=0 +ellps=GRS80 +units=m".
std::string map_crs(int meridian);

// Degrees (on GRS80) to the map's metres and back, by PROJ with map_crs.
class MapProjection {
  public:
    // Throws std::runtime_error with PROJ's reason when it cannot be made.
    explicit MapProjection(int meridian);
    ~MapProjection();
    MapProjection(MapProjection&&) noexcept;
    MapProjection& operator=(MapProjection&&) noexcept;

    int meridian() const { return meridian_; }
    const std::string& crs() const { return crs_; }
    // A point that cannot be projected gives NaN coordinates. Used by one
    // thread at a time.
    Planar forward(LonLat point) const;
    LonLat inverse(Planar point) const;
    void forward(std::span<const LonLat> in, std::span<Planar> out) const;

  private:
    struct State;
    int meridian_ = 0;
    std::string crs_;
    std::unique_ptr<State> state_;
};

// A rectangle in the map's metres.
struct Extent {
    double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
    double width() const { return xmax - xmin; }
    double height() const { return ymax - ymin; }
    bool operator==(const Extent&) const = default;
};

// "XMIN,YMIN,XMAX,YMAX" as the command line takes it (blanks around the
// numbers allowed); none unless four finite numbers with XMIN < XMAX and
// YMIN < YMAX.
std::optional<Extent> parse_extent(std::string_view text);

// The smallest rectangle holding the points (of every ring); none without.
std::optional<Extent> bounding_box(std::span<const Planar> points);
Extent buffered(const Extent& extent, double distance);

// The median over the points of the distance to each one's nearest other
// point (the mean of the middle two for an even count); 0 for fewer than
// two points. The points are distinct (merged samples).
double median_nearest_distance(std::span<const Planar> points);

struct Grid {
    double xmin = 0;
    double ymax = 0;
    double cell = 0;  // metres, the side of a square cell
    std::size_t cols = 0;
    std::size_t rows = 0;

    std::size_t size() const { return cols * rows; }
    double x(std::size_t col) const { return xmin + (static_cast<double>(col) + 0.5) * cell; }
    double y(std::size_t row) const { return ymax - (static_cast<double>(row) + 0.5) * cell; }
    double xmax() const { return xmin + static_cast<double>(cols) * cell; }
    double ymin() const { return ymax - static_cast<double>(rows) * cell; }
    bool operator==(const Grid&) const = default;
};

// The most cells a grid may have.
inline constexpr std::size_t kMaxGridCells = 50'000'000;

// The cells along the longer side when no cell size is given.
inline constexpr double kCellsAlongLongerSide = 400;

// The grid over `extent`: the cell `cell` metres, or the extent's longer
// side / 400; cols = ⌈width / cell⌉ and rows = ⌈height / cell⌉ (a quotient
// within 1e-9 of a whole number counts as that number), at least 1 each.
// Throws std::invalid_argument (the reason in Chinese) for an empty
// extent, a cell that is not a positive finite number, or more than
// kMaxGridCells cells.
Grid make_grid(const Extent& extent, std::optional<double> cell = std::nullopt);

// The map's extent by its rules: the one given, else the boundary's
// bounding box (`boundary_points`: every vertex of its polygons, projected),
// else the samples' bounding box buffered by their median nearest-neighbour
// distance. None when none of these exists.
std::optional<Extent> map_extent(const std::optional<Extent>& given,
                                 std::span<const Planar> boundary_points,
                                 std::span<const Planar> samples);

// The extents of `across` × `down` tiles of `whole` (from the north-west,
// row by row), their edges on its cell edges; cut with whole.cell, each is
// the whole grid's cells there. Fewer when the grid has fewer cells.
std::vector<Extent> tile_extents(const Grid& whole, std::size_t across, std::size_t down);

// Where a tile's cells lie in the whole grid: the whole's column and row of
// the tile's first cell; none unless the tile's cells are whole cells of it
// (same size, corners on its cell corners within 1e-6 of a cell).
struct TileOffset {
    std::size_t col = 0;
    std::size_t row = 0;
};
std::optional<TileOffset> tile_offset(const Grid& whole, const Grid& tile);

}  // namespace geo
