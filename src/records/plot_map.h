// The plots of a location filter on a map: which records have a point and
// how many have none, the classes the map colours them by (a nutrient's
// grade on the grading file's scale, or the grade of the last regional run),
// and the text shown for a plot under the mouse.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "calc/json.h"
#include "calc/soil_grades.h"
#include "geo/coordinates.h"
#include "store/app_state.h"

namespace records {

struct MapRecords {
    std::vector<std::size_t> positions;  // in the soil records, those with a point, in order
    std::vector<geo::LonLat> points;     // theirs (geo::position_of)
    std::size_t without_point = 0;       // the records given that have none
};

// What the map says of the filter's records: "当前筛选有 120 条记录：115 个
// 地块在图上，5 条记录没有坐标。"
std::string map_count_text(const MapRecords& plots);

// The place all the plots share, from the province down to the village
// ("山东省临沂市莒南县"): the levels on which every plot agrees, up to the
// first on which they differ; empty without plots.
std::string common_place(const calc::Json& bank, const MapRecords& plots);

// The records at `positions` of the data bank's soil records that have a
// point, and the count of those without one.
MapRecords map_records(const calc::Json& bank, const std::vector<std::size_t>& positions);

// The class of a plot whose value is unknown (not measured, not served).
inline constexpr std::uint16_t kNoClass = 0xFFFF;

struct MapColouring {
    std::string title;       // "有效磷（mg/kg）", "区域配方"
    std::string record_key;  // the nutrient's key in a record; empty for the regional grades
    std::string unit;        // "mg/kg"; empty for pH and the regional grades
    std::vector<std::string> names;       // per class: "一级", "15-10-20"
    std::vector<std::string> ranges;      // per class: "> 40" (a nutrient's), empty for the grades
    std::vector<std::size_t> counts;      // plots per class
    std::vector<std::uint16_t> class_of;  // per plot of the MapRecords, or kNoClass
    std::string unknown_name;             // "未测", "未参加区域配方"
    std::size_t unknown = 0;              // plots of no class
};

// By a nutrient's grade on `scale` (its nutrient one of calc::kSummaryNutrients):
// a number above 0 is the plot's value, as the soil summary counts it;
// anything else is "未测".
MapColouring grade_colouring(const calc::Json& bank, const MapRecords& plots,
                             const calc::GradeScale& scale);

// By the grade each plot got in the last regional run: a record still at
// the place it had then; any other is "未参加区域配方".
MapColouring regional_colouring(const calc::Json& bank, const MapRecords& plots,
                                const store::RegionalMarks& marks);

// The scales a map can colour by: the grading's scales of the nutrients of
// calc::kSummaryNutrients, in that order.
std::vector<const calc::GradeScale*> map_scales(const calc::Grading& grading);

// What the map shows of a plot under the mouse, in lines: the place; the
// farmer, sample number and area it has; the colouring's value and class
// ("有效磷：18.5 mg/kg，二级", "有效磷：未测", "区域配方：15-10-20"), when it
// has classes; the values of 水解性氮, 有效磷, 速效钾, 有机质 and pH it has.
std::string hover_text(const calc::Json& record, const MapColouring& colouring,
                       std::uint16_t plot_class);

}  // namespace records
