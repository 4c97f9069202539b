// The map window's layer "养分分布图" on plain values: a nutrient map made on
// a thread of its own from a copy of the records it needs, its progress in
// the grid's rows and its cancel; and the map's cells placed in the plane the
// canvas draws in (the map lies in the zone of its samples, the canvas in the
// zone of all its plots).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <thread>
#include <vector>

#include "calc/json.h"
#include "calc/soil_grades.h"
#include "geo/grid.h"
#include "records/nutrient_map_run.h"
#include "records/plot_map.h"

namespace ui::map {

// One run of records::nutrient_map_run on a worker thread. The records'
// values of the nutrient and the grade scale are copied, so the data bank
// may change meanwhile. Destroying a job cancels it and waits for it.
class NutrientMapJob {
  public:
    NutrientMapJob(const calc::Json& bank, const records::MapRecords& plots,
                   records::MapRequest request);
    ~NutrientMapJob();
    NutrientMapJob(const NutrientMapJob&) = delete;
    NutrientMapJob& operator=(const NutrientMapJob&) = delete;

    void cancel() { cancel_.store(true); }
    bool cancelled() const { return cancel_.load(); }
    bool finished() const { return finished_.load(); }
    // The grid's rows predicted and the rows in all (0 until the grid is
    // known).
    std::size_t rows_done() const { return done_.load(); }
    std::size_t rows() const { return rows_.load(); }
    // Waits for the run and hands over its result (once).
    records::NutrientMapRun take();

  private:
    void work();

    calc::Json bank_;  // only the plots' values of the nutrient
    records::MapRecords plots_;
    records::MapRequest request_;
    std::optional<calc::GradeScale> scale_;
    std::atomic<std::size_t> done_{0}, rows_{0};
    std::atomic<bool> cancel_{false}, finished_{false};
    records::NutrientMapRun run_;
    std::thread thread_;
};

// A map's cells in the canvas' plane: a raster of grades (geo::kNoGrade for
// none) with its north-west corner and square cells in that plane's metres.
struct PlacedCells {
    double xmin = 0, ymax = 0, cell = 0;
    std::size_t cols = 0, rows = 0;
    std::vector<std::int32_t> grades;  // rows × cols from the north-west
};

// The most cells along a side of a raster resampled into another zone.
inline constexpr std::size_t kMostPlacedSide = 2000;

// The cells of `grid` (in the map's own transverse Mercator) as the canvas
// draws them in the Gauss-Krüger zone of `canvas_meridian`: the grid itself
// when the meridians are the same (the planes agree to well under a
// millimetre), else resampled: each cell of a raster over the grid's
// reprojected extent takes the grade of the map's cell its centre falls in.
PlacedCells place_cells(const geo::Grid& grid, std::span<const std::int32_t> grades,
                        const geo::MapProjection& projection, int canvas_meridian);

}  // namespace ui::map
