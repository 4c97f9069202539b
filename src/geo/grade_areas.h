// The grades of a nutrient map: each cell's grade by the grading scale of
// the nutrient (calc::GradeScale, plain data from the grading file), and the
// area of each grade in hectares and in percent of the mapped area, for the
// whole map and per township (乡). No Qt.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "calc/soil_grades.h"
#include "geo/grid.h"

namespace geo {

// Each cell's grade (its position in scale.names), or -1 for a cell
// without a value (kNoData, or not a finite number).
inline constexpr std::int32_t kNoGrade = -1;
std::vector<std::int32_t> grade_cells(std::span<const double> values,
                                      const calc::GradeScale& scale);

struct GradeArea {
    std::string grade;    // "一级"
    double hectares = 0;  // cells × cell² / 10,000
    double percent = 0;   // of the mapped area, 0–100; 0 when nothing is mapped
};

struct AreaGrades {
    std::string name;               // the township; empty for the whole map
    double hectares = 0;            // the mapped area: every cell with a grade
    std::vector<GradeArea> grades;  // every grade of the scale, in its order
};

struct GradeAreas {
    AreaGrades whole;
    // Per township, by name in the order the names first come in the
    // boundary; empty when the townships have no names.
    std::vector<AreaGrades> townships;
};

// `grades` from grade_cells; `regions` as township_cells or hull_cells give
// them (or empty: no townships), `township_names` the boundary's names by
// region index. Cells of townships with the same name count together; cells
// of an unnamed township only for the whole map.
GradeAreas grade_areas(const Grid& grid, std::span<const std::int32_t> grades,
                       const calc::GradeScale& scale, std::span<const std::int32_t> regions,
                       std::span<const std::string> township_names);

}  // namespace geo
