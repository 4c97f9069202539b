// The plot's columns of an imported table, known by their names: where the
// plot lies (经度, 纬度), its area (面积, in mu or hectares), the farmer
// (农户) and the laboratory's sample number (样品编号); and their cells read
// into a record's plot fields (geo/plot.h).
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "calc/json.h"
#include "geo/plot.h"

namespace records {

struct PlotColumns {
    // For each of geo::kPlotFields the column that gives it, or -1; for a
    // ".txt" list, 0 for a field that some record has.
    std::array<std::ptrdiff_t, geo::kPlotFields.size()> column{-1, -1, -1, -1, -1};
    bool hectares = false;  // the area column is in hectares: × 15 gives mu
    bool any() const;
    // Whether the column gives a text field (农户, 样品编号), whose cells
    // are kept as the file writes them.
    bool gives_text(std::size_t column) const;
};

// The column names known for each field, compared without blanks, with
// full-width brackets as half-width ones and Latin letters in any case:
// 经度, 东经, longitude, lon; 纬度, 北纬, latitude, lat (each also with a
// unit in brackets: 经度(°)); 面积, 面积(亩), 亩数; 面积(公顷), 面积(hm²);
// 农户, 户主, 农户姓名; 样品编号, 样品号, 统一编号, 野外编号. For each field
// the first such column from the left.
PlotColumns find_plot_columns(const std::vector<calc::Json>& header);

// A cell as its plot field stores it: a coordinate as a real (decimal
// degrees; geo::angle_of), an area as a real in mu, a farmer or sample
// number as a text (a number as its digits); a blank cell as "". A cell
// that does not read so is kept as it is, for the review to tell.
calc::Json plot_value(std::string_view field, const calc::Json& cell, bool hectares = false);

// The plot fields of a table's row added to its record, after the others,
// for each column the file has.
void add_plot_fields(const std::vector<calc::Json>& row, const PlotColumns& columns,
                     calc::Json::object_t& record);

// The plot fields a record of a ".txt" list holds, each made as plot_value
// makes it; notes in `columns` those it has.
void tidy_plot_fields(calc::Json& record, PlotColumns& columns);

}  // namespace records
