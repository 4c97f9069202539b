// The section "养分分布图" of the soil summary report: for each graded
// nutrient with enough located samples, its map (土壤养分分布图, kriged on
// the grid and classed by the grading), a line of the samples and the
// variogram, and the table of each grade's area, per township (乡镇) when
// the boundary names them, else of the whole map. The maps are made by the
// callers (records::graded_maps) and handed over as plain values.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "formats/docx.h"
#include "geo/grade_areas.h"
#include "geo/kriging.h"
#include "geo/variogram.h"
#include "report/nutrient_map.h"

namespace report {

struct SummaryMap {
    std::size_t nutrient = 0;         // in calc::kSummaryNutrients
    NutrientMap map;                  // its areas: the whole map's and the townships'
    std::size_t samples = 0;          // merged samples
    std::optional<geo::Model> model;  // the variogram; none when every value is the same
    std::string note;                 // the variogram fit's note, or empty
};

struct SummaryMaps {
    std::vector<SummaryMap> maps;
    std::vector<std::size_t> few;  // graded nutrients with too few located samples
    std::size_t fewest = 10;       // the fewest samples a map is made from
};

// "{area}土壤{nutrient}分布图".
std::string nutrient_map_title(const std::string& area, std::size_t nutrient);

// A nutrient's map without its cells yet: the title, the scale, the
// cross-validation line, the samples and the variogram of a run; the
// caller moves the grid, the cells' grades, the areas, the boundary and
// the samples' places into `map`.
SummaryMap summary_map(std::size_t nutrient, const std::string& area, const calc::GradeScale& scale,
                       std::size_t samples, const geo::VariogramResult& variogram,
                       const geo::CrossValidation& cv);

// The grades' areas: with townships one row each ("乡镇", each grade's
// hectares over its percent of the township's mapped area, the township's
// hectares) and the whole map last as "合计"; without, one row per grade
// (its range, hectares and percent) and "合计".
formats::docx::Table grade_area_table(const geo::GradeAreas& areas, const calc::GradeScale& scale);

// The section "{number}、养分分布图"; nothing, and false, without maps.
// The pictures need a QGuiApplication; without one the section goes
// without them.
bool append_summary_maps(std::vector<formats::docx::Block>& body, const SummaryMaps& maps,
                         const std::string& number);

}  // namespace report
