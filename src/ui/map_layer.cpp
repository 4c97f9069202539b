/*
 * Makes a nutrient map on a worker thread and lays its cells out for drawing. The job's
 * constructor trims the bank to one value a record, points the request at members of the job
 * itself and only then starts the thread. Progress, cancel and finish pass between the threads as
 * atomics, while the result is a plain member to be read after the join. Placing the cells copies
 * the grid when both planes share a meridian; otherwise it walks a new raster and looks each
 * cell's centre up in the old grid.
 */
#include "ui/map_layer.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

#include "calc/soil_statistics.h"
#include "geo/clip.h"
#include "geo/grade_areas.h"
#include "geo/samples.h"

namespace ui::map {

namespace {

// The bank the worker reads: the plots' records with only the nutrient's
// value, the plots renumbered in order.
calc::Json values_only(const calc::Json& bank, records::MapRecords& plots, std::size_t nutrient) {
    calc::Json list = calc::Json::array();
    const calc::Json* all = calc::member(bank, "土壤养分");
    const std::string key = nutrient < calc::kSummaryNutrients.size()
                                ? std::string(calc::kSummaryNutrients[nutrient].record_key)
                                : std::string();
    // Each position is read as an index into the full bank and then overwritten with the index in
    // the short list, so plots at 7, 3 and 9 become 0, 1 and 2. A record that is missing or no
    // object still gets an empty entry, which keeps list and plots in step.
    for (std::size_t& position : plots.positions) {
        calc::Json record = calc::Json::object();
        if (all && all->is_array() && position < all->size() && (*all)[position].is_object())
            if (const calc::Json* value = calc::member((*all)[position], key)) record[key] = *value;
        position = list.size();
        list.push_back(std::move(record));
    }
    calc::Json copy = calc::Json::object();
    copy["土壤养分"] = std::move(list);
    return copy;
}

}  // namespace

NutrientMapJob::NutrientMapJob(const calc::Json& bank, const records::MapRecords& plots,
                               records::MapRequest request)
    : plots_(plots), request_(std::move(request)) {
    bank_ = values_only(bank, plots_, request_.nutrient);
    if (request_.scale) scale_ = *request_.scale;
    // The request has to point at the job's own copy, since the caller's scale may be gone while
    // the thread still runs.
    request_.scale = scale_ ? &*scale_ : nullptr;
    request_.control = {&done_, &cancel_};
    request_.rows = &rows_;
    // Started last, when everything work() reads is in place.
    thread_ = std::thread([this] { work(); });
}

NutrientMapJob::~NutrientMapJob() {
    cancel();
    // Destroying a std::thread that is still joinable ends the program.
    if (thread_.joinable()) thread_.join();
}

void NutrientMapJob::work() {
    try {
        run_ = records::nutrient_map_run(bank_, plots_, request_);
    } catch (const std::exception& e) {  // memory, mostly: told, never a crash
        run_ = {};
        run_.failure = records::MapFailure::grid;
        run_.reason = e.what();
    }
    // Set after run_ is written, and after a failure too, so whoever polls finished() doesn't wait
    // forever.
    finished_.store(true);
}

records::NutrientMapRun NutrientMapJob::take() {
    if (thread_.joinable()) thread_.join();
    return std::move(run_);
}

PlacedCells place_cells(const geo::Grid& grid, std::span<const std::int32_t> grades,
                        const geo::MapProjection& projection, int canvas_meridian) {
    PlacedCells placed;
    if (grades.size() != grid.size() || grid.size() == 0) return placed;
    if (projection.meridian() == canvas_meridian) {
        placed = {grid.xmin, grid.ymax, grid.cell,
                  grid.cols, grid.rows, std::vector<std::int32_t>(grades.begin(), grades.end())};
        return placed;
    }
    const geo::Projection canvas(canvas_meridian);
    // The grid's outline, a point a cell along each edge, in the canvas' plane.
    std::vector<geo::LonLat> edge;
    auto add = [&](double x, double y) { edge.push_back(projection.inverse({x, y})); };
    // Up to and including `cols`, for the far corner: 3 columns have 4 edge points. The four
    // corners alone would not do, as straight edges bend in another zone.
    for (std::size_t c = 0; c <= grid.cols; ++c) {
        const double x = grid.xmin + static_cast<double>(c) * grid.cell;
        add(x, grid.ymax);
        add(x, grid.ymin());
    }
    for (std::size_t r = 0; r <= grid.rows; ++r) {
        const double y = grid.ymax - static_cast<double>(r) * grid.cell;
        add(grid.xmin, y);
        add(grid.xmax(), y);
    }
    std::vector<geo::Planar> outline(edge.size());
    canvas.forward(edge, outline);
    double xmin = INFINITY, xmax = -INFINITY, ymin = INFINITY, ymax = -INFINITY;
    for (geo::Planar p : outline) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
        xmin = std::min(xmin, p.x);
        xmax = std::max(xmax, p.x);
        ymin = std::min(ymin, p.y);
        ymax = std::max(ymax, p.y);
    }
    // With no finite point xmin is still +∞ and xmax −∞, so this returns the empty raster as well.
    if (!(xmin < xmax && ymin < ymax)) return placed;
    const double longer = std::max(xmax - xmin, ymax - ymin);
    // Cells grow only where the longer side would pass the limit: 300 000 m in cells of 100 m
    // would take 3000, so the cell becomes 150 m and the side 2000.
    const double cell = std::max(grid.cell, longer / static_cast<double>(kMostPlacedSide));
    placed.xmin = xmin;
    placed.ymax = ymax;
    placed.cell = cell;
    placed.cols = static_cast<std::size_t>(std::ceil((xmax - xmin) / cell));
    placed.rows = static_cast<std::size_t>(std::ceil((ymax - ymin) / cell));
    placed.grades.assign(placed.cols * placed.rows, geo::kNoGrade);
    std::vector<geo::Planar> centres(placed.cols);
    std::vector<geo::LonLat> places(placed.cols);
    for (std::size_t r = 0; r < placed.rows; ++r) {
        for (std::size_t c = 0; c < placed.cols; ++c)
            centres[c] = {xmin + (static_cast<double>(c) + 0.5) * cell,
                          ymax - (static_cast<double>(r) + 0.5) * cell};
        canvas.inverse(centres, places);
        for (std::size_t c = 0; c < placed.cols; ++c) {
            const geo::Planar p = projection.forward(places[c]);
            // Floor, not a cast: half a cell west of the edge must give −1 and be left out, where
            // truncation would give column 0.
            const double col = std::floor((p.x - grid.xmin) / grid.cell);
            const double row = std::floor((grid.ymax - p.y) / grid.cell);
            // Written as a negation so that NaN is passed over too, before the casts below; such
            // cells keep kNoGrade.
            if (!(col >= 0 && row >= 0 && col < static_cast<double>(grid.cols) &&
                  row < static_cast<double>(grid.rows)))
                continue;
            placed.grades[r * placed.cols + c] =
                grades[static_cast<std::size_t>(row) * grid.cols + static_cast<std::size_t>(col)];
        }
    }
    return placed;
}

}  // namespace ui::map
