// The review's checks of the plot fields (records/import_review.h): the
// coordinates and the area of a row, the data bank's records by sample
// number, how far a re-test lies from its record, and the rows whose
// coordinates read right only swapped. For import_review.cpp.
#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include "calc/json.h"
#include "records/import_review.h"
#include "records/plot_columns.h"

namespace records::review_plot {

// A record's sample number as records are compared (as a place's level is:
// calc::location_level_key); empty without one.
std::string sample_key(const calc::Json& record);

// The positions of the records of each sample number, in list order.
using SampleIndex = std::unordered_map<std::string, std::vector<std::size_t>>;
SampleIndex sample_index(const calc::Json& soil_records);

// The problems of a row's coordinates and area: a coordinate or area that
// does not read (有误), a negative area (有误), one coordinate without the
// other, a point outside China or one that reads right only swapped (存疑).
// Only the fields the file has columns for are looked at.
void check_plot(const calc::Json& record, const PlotColumns& columns, ReviewRow& row);

// Whether the file has a column of 经度 or 纬度.
bool has_coordinates(const PlotColumns& columns);

// A re-test whose point lies more than kRetestDistanceMetres from the point
// of the record it matched (both given) is 存疑.
void check_distance(const calc::Json& record, const calc::Json& matched, ReviewRow& row);

// Both coordinates numbers, outside China as given, inside exchanged.
bool reads_swapped(const calc::Json& record);

// 经度 and 纬度 exchanged in the record.
void exchange(calc::Json& record);

}  // namespace records::review_plot
