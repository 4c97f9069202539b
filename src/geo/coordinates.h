// Coordinates as laboratories and GPS receivers write them, read as decimal
// degrees (CGCS2000; WGS84 points are taken as they are, the two differ by
// centimetres), the checks of a plot's place in China, and distances.
#pragma once

#include <optional>
#include <string_view>

#include "calc/json.h"

namespace geo {

// A point in decimal degrees: east and north positive.
struct LonLat {
    double lon = 0;
    double lat = 0;
    bool operator==(const LonLat&) const = default;
};

enum class Axis : unsigned char { longitude, latitude };

// An angle read from a text, with the axis its hemisphere names (E or W a
// longitude, N or S a latitude), if it names one.
struct Angle {
    double degrees = 0;  // west and south negative
    std::optional<Axis> named;
};

// Reads an angle written as decimal degrees ("117.396", "-35.5") or as
// degrees, minutes and seconds: 117°23'45.6", 117°23′45.6″, 117度23分45.6秒,
// 117 23 45.6, 117:23:45.6, 117°23.76' (decimal minutes), each with or
// without a hemisphere before or after it (E, W, N, S in either case, 东, 西,
// 北, 南, 东经, 北纬 …) or a sign before it. Full-width digits, points, signs
// and primes are read as their half-width forms; blanks around the parts are
// ignored. Minutes and seconds lie below 60, only the last part has a
// fraction, and a sign never comes with a hemisphere. Anything else gives
// no value.
std::optional<Angle> parse_angle(std::string_view text);

// A cell's angle: a number as decimal degrees, a text as parse_angle reads
// it; nothing for a blank or any other value.
std::optional<Angle> angle_of(const calc::Json& cell);

// China's extent as the import checks it: 73–136 °E and 3–54 °N, the edges
// included.
inline constexpr double kChinaWest = 73;
inline constexpr double kChinaEast = 136;
inline constexpr double kChinaSouth = 3;
inline constexpr double kChinaNorth = 54;
bool in_china(LonLat point);

// Outside China as given, inside with longitude and latitude exchanged.
bool reads_right_swapped(LonLat point);

// A valid point on the globe: longitude within ±180°, latitude within ±90°.
bool on_globe(LonLat point);

// The distance in metres between two points along the CGCS2000 ellipsoid
// (the geodesic); both must lie on_globe.
double distance_m(LonLat a, LonLat b);

}  // namespace geo
