// The nutrient maps of the soil summary report: one per nutrient of the
// grading with enough located samples (kMinMapSamples), made as the map
// command makes them (ordinary kriging, the default neighbourhood, the
// fitted variogram), clipped by the boundary when one is given.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "calc/json.h"
#include "calc/soil_grades.h"
#include "geo/boundaries.h"
#include "records/nutrient_map_run.h"
#include "records/plot_map.h"

namespace records {

struct GradedMap {
    std::size_t nutrient = 0;  // in calc::kSummaryNutrients
    NutrientMapRun run;        // with the cells' grades and the grades' areas
};

struct GradedMaps {
    std::vector<GradedMap> maps;  // in the order of calc::kSummaryNutrients
    // The graded nutrients some located plots have a value of, too few
    // for a map.
    std::vector<std::size_t> few;
    // Why a nutrient with samples enough has no map (its grid, its
    // projection), the first such reason; empty when none.
    std::string problem;
    bool cancelled = false;  // then the maps are those made before
};

// The graded nutrients of calc::kSummaryNutrients: as many as the maps
// graded_maps tries, for its count of those done.
std::size_t graded_count(const calc::Grading& grading);

// The maps of the plots' records, each on `jobs` threads. `boundary` (or
// null) is the layer of geo::read_map_layer, in degrees. With a control,
// its `done` counts the nutrients tried (graded_count in all) and its
// `cancel` stops at the next nutrient or grid row.
GradedMaps graded_maps(const calc::Json& bank, const MapRecords& plots,
                       const calc::Grading& grading, const geo::BoundaryLayer* boundary, int jobs,
                       const geo::PredictControl& control = {});

}  // namespace records
