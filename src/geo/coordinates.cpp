/*
 * Text is read in two passes: rewrite reduces the many spellings to one-character codes, then
 * read_codes scans those from left to right into a sign, a hemisphere and up to three numbers.
 * parse_angle runs both, and a failure in either gives no value. Number cells skip the passes and
 * are taken as degrees. The remaining functions test or measure finished points, and the distance
 * uses one ellipsoid built on first use.
 */
#include "geo/coordinates.h"

#include <geodesic.h>

#include <array>
#include <cmath>
#include <string>

#include "calc/numbers.h"

namespace geo {

namespace {

// The text rewritten in one code a character: digits and '.', '-', '+',
// ' ' (a blank or separator), 'd', 'm', 's' (degree, minute and second
// marks), 'E', 'W', 'N', 'S' (hemispheres) and 'x' (经 or 纬, which only
// follow a hemisphere).
struct Symbol {
    std::string_view text;
    char code;
};

// The size must equal the number of entries: a spare one would have an empty text, which matches
// everywhere and removes nothing, so rewrite would never end. No text is the start of another, so
// the order of entries does not affect the result.
constexpr std::array<Symbol, 68> kSymbols = {{
    {"０", '0'}, {"１", '1'}, {"２", '2'},     {"３", '3'},     {"４", '4'}, {"５", '5'},
    {"６", '6'}, {"７", '7'}, {"８", '8'},     {"９", '9'},     {"．", '.'}, {"－", '-'},
    {"−", '-'},  {"＋", '+'}, {"\u3000", ' '}, {"\u00a0", ' '}, {"，", ' '}, {"：", ' '},
    {"°", 'd'},  {"º", 'd'},  {"˚", 'd'},      {"度", 'd'},     {"′", 'm'},  {"＇", 'm'},
    {"’", 'm'},  {"‘", 'm'},  {"´", 'm'},      {"分", 'm'},     {"″", 's'},  {"＂", 's'},
    {"”", 's'},  {"“", 's'},  {"秒", 's'},     {"Ｅ", 'E'},     {"ｅ", 'E'}, {"东", 'E'},
    {"東", 'E'}, {"Ｗ", 'W'}, {"ｗ", 'W'},     {"西", 'W'},     {"Ｎ", 'N'}, {"ｎ", 'N'},
    {"北", 'N'}, {"Ｓ", 'S'}, {"ｓ", 'S'},     {"南", 'S'},     {"经", 'x'}, {"經", 'x'},
    {"纬", 'x'}, {"緯", 'x'}, {"E", 'E'},      {"e", 'E'},      {"W", 'W'},  {"w", 'W'},
    {"N", 'N'},  {"n", 'N'},  {"S", 'S'},      {"s", 'S'},      {"'", 'm'},  {"\"", 's'},
    {"-", '-'},  {"+", '+'},  {" ", ' '},      {"\t", ' '},     {",", ' '},  {":", ' '},
    {"\r", ' '}, {"\n", ' '},
}};

// False for a character no coordinate holds.
bool rewrite(std::string_view text, std::string& codes) {
    // Empties the buffer but lets parse_angle's next calls reuse its memory; after a false return
    // it holds only the part read so far.
    codes.clear();
    while (!text.empty()) {
        char c = text.front();
        if ((c >= '0' && c <= '9') || c == '.') {
            codes.push_back(c);
            text.remove_prefix(1);
            continue;
        }
        bool known = false;
        for (const Symbol& symbol : kSymbols)
            if (text.starts_with(symbol.text)) {
                // Two minute marks are a second mark: 45.6''.
                if (symbol.code == 'm' && !codes.empty() && codes.back() == 'm')
                    codes.back() = 's';
                else
                    codes.push_back(symbol.code);
                text.remove_prefix(symbol.text.size());
                known = true;
                break;
            }
        if (!known) return false;
    }
    return true;
}

// The point counts as a digit so that a number is one run; whether the run is a valid number is
// left to parse_real.
bool is_digit(char c) {
    return (c >= '0' && c <= '9') || c == '.';
}

bool is_hemisphere(char c) {
    return c == 'E' || c == 'W' || c == 'N' || c == 'S';
}

struct Part {
    double value = 0;
    bool fraction = false;
    int unit = -1;  // 0 degrees, 1 minutes, 2 seconds; -1 unmarked
};

// For 117°23'45.6" the codes are 117d23m45.6s, the parts 117, 23 and 45.6, the total ((117 × 60) +
// 23) × 60 + 45.6 = 422625.6 seconds, and the result 117.396.
std::optional<Angle> read_codes(std::string_view codes) {
    char sign = 0;
    char hemisphere = 0;
    bool hemisphere_after = false;
    std::array<Part, 3> parts{};
    std::size_t count = 0;
    std::size_t i = 0;
    while (i < codes.size()) {
        char c = codes[i];
        if (c == ' ') {
            ++i;
        } else if (c == '-' || c == '+') {
            // A sign stands only before everything else, so hyphens between parts, as in
            // 117-23-45, give no value.
            if (sign || hemisphere || count > 0) return std::nullopt;
            sign = c;
            ++i;
        } else if (is_hemisphere(c)) {
            if (hemisphere || sign) return std::nullopt;
            hemisphere = c;
            // A hemisphere behind a number closes the angle: any later number is refused, which
            // also keeps a second coordinate in the same text from being read as minutes.
            hemisphere_after = count > 0;
            ++i;
            if (i < codes.size() && codes[i] == 'x') ++i;
        } else if (is_digit(c)) {
            if (count == parts.size() || hemisphere_after) return std::nullopt;
            std::size_t end = i;
            while (end < codes.size() && is_digit(codes[end])) ++end;
            std::string_view digits = codes.substr(i, end - i);
            auto value = calc::parse_real(digits);
            if (!value) return std::nullopt;
            Part& part = parts[count++];
            part.value = *value;
            part.fraction = digits.find('.') != std::string_view::npos;
            i = end;
            // A mark must follow its number directly; after a blank it reaches the last branch and
            // is refused.
            if (i < codes.size() && (codes[i] == 'd' || codes[i] == 'm' || codes[i] == 's')) {
                part.unit = codes[i] == 'd' ? 0 : codes[i] == 'm' ? 1 : 2;
                ++i;
            }
        } else {
            return std::nullopt;  // a mark without its number, or 经 without 东
        }
    }
    if (count == 0) return std::nullopt;
    // In the smallest unit given, then one division: 35°33'36" is 128016"
    // and so exactly the nearest double to 35.56.
    double total = 0;
    int unit = -1;
    for (std::size_t p = 0; p < count; ++p) {
        const Part& part = parts[p];
        // An unmarked number takes the unit after the previous one, so 117 23 45.6 reads as
        // degrees, minutes, seconds.
        int u = part.unit >= 0 ? part.unit : unit + 1;
        // Units must start at degrees and become smaller with each part; a repeated unit or a lone
        // minute value is refused.
        if (u <= unit || u > 2 || (p == 0 && u != 0)) return std::nullopt;
        if (part.fraction && p + 1 < count) return std::nullopt;
        if (u > 0 && part.value >= 60) return std::nullopt;
        // Runs once per unit passed, so a skipped unit counts too: 117°45.6" multiplies 117 by 60
        // twice before adding 45.6.
        for (int step = unit; step < u && p > 0; ++step) total *= 60;
        total += part.value;
        unit = u;
    }
    const double degrees = unit == 0 ? total : unit == 1 ? total / 60 : total / 3600;
    if (!std::isfinite(degrees)) return std::nullopt;
    Angle angle;
    // A sign and a hemisphere never occur together, so the value is negated at most once.
    angle.degrees = sign == '-' || hemisphere == 'W' || hemisphere == 'S' ? -degrees : degrees;
    if (hemisphere)
        angle.named = hemisphere == 'E' || hemisphere == 'W' ? Axis::longitude : Axis::latitude;
    return angle;
}

// A local static is initialised once even when threads call together, and is only read afterwards.
const geod_geodesic& cgcs2000() {
    static const geod_geodesic ellipsoid = [] {
        geod_geodesic g{};
        geod_init(&g, 6378137.0, 1 / 298.257222101);
        return g;
    }();
    return ellipsoid;
}

}  // namespace

std::optional<Angle> parse_angle(std::string_view text) {
    thread_local std::string codes;
    if (!rewrite(text, codes)) return std::nullopt;
    return read_codes(codes);
}

std::optional<Angle> angle_of(const calc::Json& cell) {
    if (cell.is_number()) {
        double value = cell.get<double>();
        // Only finiteness is tested here; a number such as 500 passes, and its range is for
        // on_globe to judge.
        if (!std::isfinite(value)) return std::nullopt;
        return Angle{value, std::nullopt};
    }
    if (cell.is_string()) return parse_angle(cell.get_ref<const std::string&>());
    return std::nullopt;
}

bool in_china(LonLat point) {
    return point.lon >= kChinaWest && point.lon <= kChinaEast && point.lat >= kChinaSouth &&
           point.lat <= kChinaNorth;
}

bool reads_right_swapped(LonLat point) {
    // The two ranges do not overlap, so no point lies in China both ways. A point with lon 35.56
    // and lat 117.396 gives true.
    return !in_china(point) && in_china({point.lat, point.lon});
}

bool on_globe(LonLat point) {
    // A NaN fails the comparisons and so is not on the globe.
    return std::abs(point.lon) <= 180 && std::abs(point.lat) <= 90;
}

double distance_m(LonLat a, LonLat b) {
    double metres = 0;
    // GeographicLib takes latitude before longitude, the reverse of LonLat's order; the null
    // pointers skip the azimuths.
    geod_inverse(&cgcs2000(), a.lat, a.lon, b.lat, b.lon, &metres, nullptr, nullptr);
    return metres;
}

}  // namespace geo
