/*
 * Areas come from counting cells: grade_cells gives each cell a grade, and grade_areas counts the
 * cells per grade in one pass, for the whole map and for the township each lies in. Hectares and
 * percentages are computed only from the final counts, so no rounding adds up over the cells.
 */
#include "geo/grade_areas.h"

#include <cmath>
#include <cstddef>
#include <map>

namespace geo {

namespace {

constexpr double kSquareMetresPerHectare = 10'000;

AreaGrades areas_of(std::string name, const std::vector<std::size_t>& counts,
                    const calc::GradeScale& scale, double cell_hectares) {
    AreaGrades out;
    out.name = std::move(name);
    std::size_t total = 0;
    for (std::size_t n : counts) total += n;
    out.hectares = static_cast<double>(total) * cell_hectares;
    for (std::size_t g = 0; g < scale.names.size(); ++g) {
        const double share =
            total == 0 ? 0 : 100.0 * static_cast<double>(counts[g]) / static_cast<double>(total);
        out.grades.push_back(
            {scale.names[g], static_cast<double>(counts[g]) * cell_hectares, share});
    }
    return out;
}

}  // namespace

std::vector<std::int32_t> grade_cells(std::span<const double> values,
                                      const calc::GradeScale& scale) {
    std::vector<std::int32_t> grades(values.size(), kNoGrade);
    // With no grades there is nothing to ask grade_of for, and every cell stays kNoGrade.
    if (scale.names.empty()) return grades;
    for (std::size_t i = 0; i < values.size(); ++i)
        if (values[i] != kNoData && std::isfinite(values[i]))
            grades[i] = static_cast<std::int32_t>(scale.grade_of(values[i]));
    return grades;
}

GradeAreas grade_areas(const Grid& grid, std::span<const std::int32_t> grades,
                       const calc::GradeScale& scale, std::span<const std::int32_t> regions,
                       std::span<const std::string> township_names) {
    const std::size_t n_grades = scale.names.size();
    const double cell_hectares = grid.cell * grid.cell / kSquareMetresPerHectare;
    std::vector<std::size_t> whole(n_grades, 0);
    // The townships by name, in the order their names first come.
    std::vector<std::string> names;
    // The map only finds a name's slot; it sorts by name, so the order of the result is kept in
    // `names`.
    std::map<std::string, std::size_t> slot_of_name;
    std::vector<std::ptrdiff_t> slot_of_region(township_names.size(), -1);
    for (std::size_t t = 0; t < township_names.size(); ++t) {
        if (township_names[t].empty()) continue;
        // names.size() is the next free slot and is used only when the name is new. The names A,
        // empty, B, A give the slots 0, -1, 1, 0.
        auto [at, added] = slot_of_name.try_emplace(township_names[t], names.size());
        if (added) names.push_back(township_names[t]);
        slot_of_region[t] = static_cast<std::ptrdiff_t>(at->second);
    }
    std::vector<std::vector<std::size_t>> per_township(names.size(),
                                                       std::vector<std::size_t>(n_grades, 0));
    for (std::size_t i = 0; i < grades.size(); ++i) {
        const std::int32_t g = grades[i];
        // Skips cells without a grade and keeps the index inside the counts.
        if (g < 0 || static_cast<std::size_t>(g) >= n_grades) continue;
        ++whole[static_cast<std::size_t>(g)];
        // From here on only the township counts are concerned: a cell outside all regions, or
        // without an entry in `regions`, has already counted for the whole map.
        if (i >= regions.size() || regions[i] < 0) continue;
        const auto region = static_cast<std::size_t>(regions[i]);
        // hull_cells gives region 0 without any township; with no names the slot table is empty,
        // and such cells add to no township.
        if (region < slot_of_region.size() && slot_of_region[region] >= 0)
            ++per_township[static_cast<std::size_t>(slot_of_region[region])]
                          [static_cast<std::size_t>(g)];
    }
    GradeAreas out;
    out.whole = areas_of({}, whole, scale, cell_hectares);
    for (std::size_t s = 0; s < names.size(); ++s)
        out.townships.push_back(areas_of(names[s], per_township[s], scale, cell_hectares));
    return out;
}

}  // namespace geo
