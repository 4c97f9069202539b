// A nutrient map made from the data bank: the records with coordinates and
// a value above 0 for the nutrient, projected and merged one per place, the
// variogram (fitted or given), kriging or inverse distance weighting over
// the grid clipped by the boundary or the samples' hull, the leave-one-out
// cross-validation, and each cell's grade with the grades' areas. Shared by
// the map command, the soil summary report and the map window.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "calc/json_access.h"
#include "calc/soil_grades.h"
#include "geo/clip.h"
#include "geo/grade_areas.h"
#include "geo/grid.h"
#include "geo/kriging.h"
#include "geo/variogram.h"
#include "records/plot_map.h"

namespace records {

// The fewest samples a map is made from.
inline constexpr std::size_t kMinMapSamples = 10;

struct MapRequest {
    std::size_t nutrient = 0;  // the position in calc::kSummaryNutrients
    geo::Method method = geo::Method::kriging;
    int nmax = 0;  // 0: the method's default
    std::optional<geo::Model> variogram;
    std::optional<double> cell;
    // A tile of the map: its cells lie on the whole map's cells, every
    // sample counts.
    std::optional<geo::Extent> extent;
    std::optional<std::filesystem::path> boundary;
    // A boundary read already (geo::read_map_layer), used instead of the
    // file; it outlives the run.
    const geo::BoundaryLayer* boundary_layer = nullptr;
    const calc::GradeScale* scale = nullptr;  // the nutrient's grades, or none
    int jobs = 1;
    geo::PredictControl control;  // the grid's rows as they are done; cancel
    // Set to the grid's rows once the grid is made (for a progress bar).
    std::atomic<std::size_t>* rows = nullptr;
};

enum class MapFailure {
    none,
    few_samples,  // fewer than kMinMapSamples
    projection,   // PROJ could not make the map's projection
    boundary,     // the boundary file cannot be used
    grid,         // the grid cannot be made (too many cells, a bad cell size)
    cancelled,
};

struct NutrientMapRun {
    MapFailure failure = MapFailure::none;
    std::string reason;       // why there is no map, for the user
    std::size_t samples = 0;  // merged samples (n)
    std::optional<geo::MapProjection> projection;
    std::vector<geo::Planar> points;  // the merged samples' places
    geo::VariogramResult variogram;
    std::optional<geo::Interpolator> interpolator;  // to predict elsewhere
    geo::CrossValidation cv;
    geo::Grid grid;
    std::vector<std::int32_t> regions;  // township_cells or hull_cells
    std::vector<double> values;         // geo::kNoData outside
    std::vector<geo::Township> townships;
    std::vector<std::string> township_names;  // by region index
    // With a scale: each cell's grade and the grades' areas.
    std::vector<std::int32_t> cell_grades;
    geo::GradeAreas areas;
    long long fallbacks = 0;  // singular kriging systems (cv and grid)
    std::string note;         // the variogram fit's note, or empty
};

// The map of the plots' records (map_records of the bank). Never throws:
// what keeps it from being made is the failure with its reason. With a
// control, its `done` counts the grid's rows (grid.rows in all); a cancel
// gives MapFailure::cancelled.
NutrientMapRun nutrient_map_run(const calc::Json& bank, const MapRecords& plots,
                                const MapRequest& request);

// The nutrient's values of the plots that have one above 0, with their
// places: the map's samples before projection and merging.
struct MapSamples {
    std::vector<geo::LonLat> points;
    std::vector<double> values;
};
MapSamples map_samples(const calc::Json& bank, const MapRecords& plots, std::size_t nutrient);

}  // namespace records
