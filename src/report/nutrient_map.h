// The nutrient distribution map (土壤养分分布图) as a picture: the grid's
// cells coloured by grade (the soil summary's grade colours), the boundary
// with its townships' names, the samples as small dots, a legend with each
// grade's range and share of the mapped area, a scale bar, a north arrow,
// the title and the cross-validation line. Drawn with QPainter (a
// QGuiApplication is needed for the text), 2,000 pixels wide, so that it
// reads when printed at A4 width.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <QImage>

#include "calc/soil_grades.h"
#include "formats/docx.h"
#include "geo/clip.h"
#include "geo/grade_areas.h"
#include "geo/grid.h"

namespace report {

struct NutrientMap {
    std::string title;  // "临沭县土壤有效磷分布图"
    geo::Grid grid;
    // Each cell's grade (geo::grade_cells), geo::kNoGrade for no data;
    // grid.size() values from the north-west.
    std::vector<std::int32_t> grades;
    calc::GradeScale scale;
    // The shares of the legend: areas.whole.grades, one per grade of the
    // scale (none shown when they are missing).
    geo::GradeAreas areas;
    std::vector<geo::Township> boundary;  // outlines, and the names as labels
    std::vector<geo::Planar> samples;     // dots; empty for none
    std::string note;                     // cross_validation_line's text, or empty
};

// A map as drawn: the cells by class, the legend's entries in the classes'
// order, the rest as NutrientMap has it. The nutrient map and the zoning
// map of the regional report (施肥分区图) are both drawn from one.
struct LegendEntry {
    unsigned colour = 0xFFFFFF;  // 0xRRGGBB, of the class's cells
    std::string name;            // "一级", "配方1：15-15-15"
    std::string detail;          // "> 40", "平均每亩用量40公斤"
    std::string share;           // of the mapped area, "12.5%"; empty for none
};

struct MapDrawing {
    std::string title;
    geo::Grid grid;
    std::vector<std::int32_t> classes;  // per cell from the north-west; < 0 for none
    std::string legend_heading;         // "图例（mg/kg）"
    std::vector<LegendEntry> legend;
    bool detail_below = false;  // each detail on a line of its own under the name
    std::vector<geo::Township> boundary;
    std::vector<geo::Planar> samples;
    std::string note;
};

// The picture of a drawing, as nutrient_map_image draws a nutrient map.
QImage map_image(const MapDrawing& map);

// A picture for a document, the text width wide.
formats::docx::Picture map_picture(const QImage& image, const std::string& description);

// A share of the mapped area as the legends write it: "12.5%", one
// decimal, half to even.
std::string map_share_text(double percent);

// "交叉验证：均方根误差 4.1 mg/kg，n = 530": the error to one decimal (two
// below 1, three below 0.1, half to even), the unit left out when empty.
std::string cross_validation_line(double rmse, const std::string& unit, std::size_t n);

// The picture: 2,000 pixels wide, as high as the map's shape asks (the map
// at most 1,800 pixels high), at 250 dots per inch.
QImage nutrient_map_image(const NutrientMap& map);

// The picture's PNG for a document, the text width wide.
formats::docx::Picture nutrient_map_picture(const NutrientMap& map, const std::string& description);

// Writes the PNG atomically to `path`; an empty text on success, else the
// reason with the path.
std::string write_nutrient_map_png(const std::filesystem::path& path, const NutrientMap& map);

}  // namespace report
