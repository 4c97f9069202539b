/*
 * Turns the map command's words, and the text of a points file, into checked values. Both
 * functions give back either the result or the reason as a string, and print nothing, so the
 * caller adds its prefix and picks the exit status. They stop at the first fault. An option has to
 * be known, followed by a value and not repeated before take() parses that value; whether the
 * needed ones are there is seen only at the end.
 */
#include "cli/map_inputs.h"

#include <array>
#include <string_view>

#include "calc/numbers.h"
#include "calc/soil_statistics.h"
#include "cli/inputs.h"
#include "cli/plot_lines.h"

namespace cli {
namespace {

// Each option takes one value. A new one needs a branch in take() as well, or its value would land
// in grades, the last choice there; if it names a file it belongs in names_file() too.
constexpr std::array<std::string_view, 14> kOptions = {
    "--bank",     "--nutrient", "--where", "--method",  "--nmax",    "--variogram", "--cell",
    "--boundary", "--extent",   "--png",   "--geotiff", "--predict", "--jobs",      "--grades"};

bool known(const std::string& arg) {
    for (std::string_view o : kOptions)
        if (arg == o) return true;
    return false;
}

bool names_file(const std::string& arg) {
    return arg == "--bank" || arg == "--boundary" || arg == "--png" || arg == "--geotiff" ||
           arg == "--predict" || arg == "--grades";
}

// The value of one option put into `a`; the reason when it is wrong.
std::optional<std::string> take(MapArguments& a, const std::string& arg, const std::string& value) {
    if (arg == "--bank") {
        a.bank = value;
    } else if (arg == "--nutrient") {
        // An index at or above the count means the name is unknown; refusing it here keeps the
        // later lookup in kSummaryNutrients within the table.
        a.nutrient = calc::summary_nutrient_index(value);
        if (a.nutrient >= calc::kSummaryNutrientCount)
            return "--nutrient takes a nutrient of the summary (水解性氮, 有效磷, 速效钾, …, "
                   "有机质, pH), not " +
                   value;
    } else if (arg == "--where") {
        auto clauses = records::parse_where(value);
        if (auto* why = std::get_if<std::string>(&clauses)) return "--where: " + *why;
        a.where = std::get<std::vector<records::WhereClause>>(clauses);
    } else if (arg == "--method") {
        if (value != "kriging" && value != "idw")
            return std::string("--method takes kriging or idw");
        a.method = value == "idw" ? geo::Method::idw : geo::Method::kriging;
    } else if (arg == "--nmax" || arg == "--jobs") {
        // jobs_of() takes a count of 0 as not given, so the range starts at 1: --nmax 9999 passes,
        // 0 and 10000 do not.
        const auto n = whole_number(value);
        const int most = arg == "--jobs" ? kMaxJobs : 9999;
        if (!n || *n < 1 || *n > most)
            return arg + " takes a whole number from 1 to " + std::to_string(most);
        (arg == "--nmax" ? a.nmax : a.jobs) = *n;
    } else if (arg == "--variogram") {
        auto model = geo::parse_model(value);
        if (auto* why = std::get_if<std::string>(&model)) return "--variogram: " + *why;
        a.variogram = std::get<geo::Model>(model);
    } else if (arg == "--cell") {
        a.cell = calc::parse_real(value);
        // Written as not above 0, so that NaN is refused along with zero and negative numbers.
        if (!a.cell || !(*a.cell > 0))
            return std::string("--cell takes a number of metres above 0");
    } else if (arg == "--extent") {
        a.extent = geo::parse_extent(value);
        if (!a.extent)
            return std::string(
                "--extent takes XMIN,YMIN,XMAX,YMAX in metres with XMIN < XMAX "
                "and YMIN < YMAX");
    } else {
        std::optional<std::string>& path = arg == "--boundary"  ? a.boundary
                                           : arg == "--png"     ? a.png
                                           : arg == "--geotiff" ? a.geotiff
                                           : arg == "--predict" ? a.predict
                                                                : a.grades;
        path = value;
    }
    return std::nullopt;
}

}  // namespace

std::variant<MapArguments, std::string> read_map_arguments(const std::vector<std::string>& args) {
    MapArguments a;
    std::vector<std::string> given;
    // The nutrient is kept as an index, which does not show whether it was given, so a flag does.
    // bank needs none: an empty value is refused, so an empty bank was not given.
    bool nutrient = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (!known(arg)) return "unknown argument " + arg;
        if (i + 1 >= args.size()) return arg + " needs a value";
        const std::string& value = args[++i];
        if (value.empty() && names_file(arg)) return empty_name(arg);
        for (const std::string& g : given)
            if (g == arg) return arg + " is given twice";
        given.push_back(arg);
        if (arg == "--nutrient") nutrient = true;
        if (auto why = take(a, arg, value)) return *why;
    }
    if (a.bank.empty()) return std::string("the data bank is missing: --bank FILE");
    if (!nutrient) return std::string("the nutrient is missing: --nutrient 有效磷");
    return a;
}

std::variant<std::vector<geo::LonLat>, std::string> parse_points_csv(const std::string& text) {
    std::vector<geo::LonLat> points;
    // line counts blank lines too, so the number in a message is the row's place in the file.
    std::size_t start = 0, line = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string_view row(text.data() + start, end - start);
        start = end + 1;
        ++line;
        if (!row.empty() && row.back() == '\r') row.remove_suffix(1);
        if (line == 1) {
            if (row.starts_with("\xEF\xBB\xBF")) row.remove_prefix(3);
            // The header must match exactly, so a file with the columns as lat,lon is refused
            // instead of being read swapped.
            if (row != "lon,lat") return std::string("the first line must be lon,lat");
            continue;
        }
        if (row.find_first_not_of(" \t") == std::string_view::npos) continue;
        const std::size_t comma = row.find(',');
        std::optional<double> lon, lat;
        if (comma != std::string_view::npos) {
            lon = calc::parse_real(row.substr(0, comma));
            lat = calc::parse_real(row.substr(comma + 1));
        }
        // A row with no comma leaves both empty and is refused here, like one off the globe.
        if (!lon || !lat || !geo::on_globe({*lon, *lat}))
            return "line " + std::to_string(line) + " is not a longitude and a latitude";
        points.push_back({*lon, *lat});
    }
    // Empty text does not enter the loop and gets the header's message; a file with the header
    // alone gives an empty list and is accepted.
    if (line == 0) return std::string("the first line must be lon,lat");
    return points;
}

}  // namespace cli
