// The main window's five plot fields (geo::kPlotFields: 样品编号, 农户,
// 面积, 经度, 纬度): what each shows for a record, what a text typed there
// stores, and the note of a text the map or the totals cannot read.
#pragma once

#include <string>
#include <string_view>

#include "calc/json.h"
#include "store/app_state.h"

namespace records {

// The field's text for `record`: a number as its shortest text after
// rounding to 6 decimals (117.396, 12.5: a coordinate to about 0.1 m), a
// text trimmed as it stands (also a coordinate that does not read, for the
// user to mend); empty when the record lacks the field.
std::string plot_field_text(const calc::Json& record, std::string_view field);

// The user changed a plot field, now holding `text`, or released a key in it.
// Only when `changed` is anything stored, into the current record: the value
// an import stores for such a cell (records::plot_value: a coordinate in
// degrees, minutes and seconds as decimal degrees, an area as a real in mu, a
// text trimmed; what does not read kept as typed), unless the record's value
// already shows as `text` or already is that value. A blank text removes the
// field, so that the record is again one without it. A store raises the
// data-changed flag; without a record at the current index nothing is stored
// and the flag is raised.
void plot_field_out(store::AppState& state, std::string_view field, std::string_view text,
                    bool changed);

// Why the map or the totals cannot use the field's text, for its mark and
// tooltip: "读不出坐标，地图上不画这个地块", "坐标不在中国境内",
// "读不出面积（亩），不计入总量"; empty for a blank text, a text field or a
// value that reads.
std::string plot_field_note(std::string_view field, std::string_view text);

}  // namespace records
