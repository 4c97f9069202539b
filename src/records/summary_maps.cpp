#include "records/summary_maps.h"

#include <utility>

#include "calc/soil_statistics.h"

namespace records {

GradedMaps graded_maps(const calc::Json& bank, const MapRecords& plots,
                       const calc::Grading& grading, const geo::BoundaryLayer* boundary, int jobs) {
    GradedMaps out;
    for (std::size_t i = 0; i < calc::kSummaryNutrients.size(); ++i) {
        const calc::GradeScale* scale = grading.find(std::string(calc::kSummaryNutrients[i].name));
        if (!scale) continue;
        MapRequest request;
        request.nutrient = i;
        request.boundary_layer = boundary;
        request.scale = scale;
        request.jobs = jobs;
        NutrientMapRun run = nutrient_map_run(bank, plots, request);
        if (run.failure == MapFailure::none) {
            out.maps.push_back({i, std::move(run)});
        } else if (run.failure == MapFailure::few_samples) {
            if (run.samples > 0) out.few.push_back(i);
        } else if (out.problem.empty()) {
            out.problem = std::string(calc::kSummaryNutrients[i].name) + "：" + run.reason;
        }
    }
    return out;
}

}  // namespace records
