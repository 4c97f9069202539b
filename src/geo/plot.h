// What a soil record may hold of the plot besides its place and soil
// values: where it lies, how large it is, whose it is and the laboratory's
// sample number. Records without these fields are as complete as before.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "calc/json.h"
#include "geo/coordinates.h"

namespace geo {

inline constexpr std::string_view kLongitude = "经度";   // decimal degrees, a real
inline constexpr std::string_view kLatitude = "纬度";    // decimal degrees, a real
inline constexpr std::string_view kArea = "面积";        // mu, a real
inline constexpr std::string_view kFarmer = "农户";      // a text
inline constexpr std::string_view kSample = "样品编号";  // a text

// The five fields in the order tables show them.
inline constexpr std::array<std::string_view, 5> kPlotFields = {kSample, kFarmer, kArea, kLongitude,
                                                                kLatitude};

// Whether the field holds a number (经度, 纬度, 面积) rather than a text.
bool is_number_field(std::string_view field);

// The record's point: both coordinates numbers on the globe (on_globe);
// none otherwise.
std::optional<LonLat> position_of(const calc::Json& record);

// The record's area in mu: a number above 0, or a text that reads as one;
// none otherwise.
std::optional<double> area_of(const calc::Json& record);

// The record's text of a text field (农户, 样品编号): text_of_value of its
// value; empty when missing.
std::string text_of(const calc::Json& record, std::string_view field);
// A text with blanks (and the ideographic space) trimmed at both ends; a
// number as its text, a whole one as its digits ("370102" for 370102.0);
// empty for anything else.
std::string text_of_value(const calc::Json& value);

}  // namespace geo
