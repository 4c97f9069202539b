#include "cli/map.h"

#include <cstdint>
#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <variant>

#include "calc/json_access.h"
#include "calc/soil_statistics.h"
#include "calc/text_util.h"
#include "cli/charts.h"
#include "cli/inputs.h"
#include "cli/map_inputs.h"
#include "cli/plot_lines.h"
#include "cli/summary.h"
#include "geo/clip.h"
#include "geo/grade_areas.h"
#include "geo/raster.h"
#include "records/plot_map.h"
#include "records/soil_grading.h"
#include "report/nutrient_map.h"

namespace cli {
namespace {

namespace fs = std::filesystem;

// The fewest samples a map is made from.
constexpr std::size_t kMinSamples = 10;

fs::path program_folder() {
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : self.parent_path();
}

// A record's value of the nutrient: a number above 0; anything else was not
// measured.
std::optional<double> measured(const calc::Json& record, std::string_view key) {
    const calc::Json* value = record.is_object() ? calc::member(record, std::string(key)) : nullptr;
    if (!value || !value->is_number()) return std::nullopt;
    const double v = value->get<double>();
    return v > 0 ? std::optional<double>(v) : std::nullopt;
}

struct Samples {
    std::vector<geo::LonLat> points;  // every sample, before merging
    std::vector<double> values;
};

Samples samples_of(const calc::Json& bank, const records::MapRecords& plots, std::string_view key) {
    Samples s;
    const calc::Json* list = calc::member(bank, "土壤养分");
    if (!list || !list->is_array()) return s;
    for (std::size_t i = 0; i < plots.positions.size(); ++i)
        if (auto v = measured((*list)[plots.positions[i]], key)) {
            s.points.push_back(plots.points[i]);
            s.values.push_back(*v);
        }
    return s;
}

calc::Json variogram_json(const geo::Variogram& v) {
    calc::Json lags = calc::Json::array();
    for (const geo::Lag& lag : v.empirical.lags)
        lags.push_back({{"dist", lag.dist}, {"gamma", lag.gamma}, {"pairs", lag.pairs}});
    return {{"model", std::string(geo::model_name(v.model.kind))},
            {"nugget", v.model.nugget},
            {"psill", v.model.psill},
            {"range", v.model.range},
            {"wsse", v.wsse},
            {"lags", std::move(lags)}};
}

int jobs_of(const MapArguments& a) {
    if (a.jobs > 0) return a.jobs;
    const unsigned n = std::thread::hardware_concurrency();
    return n == 0 ? 1 : static_cast<int>(std::min<unsigned>(n, kMaxJobs));
}

// Everything the map is made of, once the samples are known.
struct MapRun {
    geo::Grid grid;
    std::vector<std::int32_t> regions;
    std::vector<double> values;
    long long fallbacks = 0;
};

// The grid's values. A tile that lies on the cells of the whole map
// (`whole`, whole_lattice) is predicted at the whole map's cell centres, so
// that its values are the whole map's bit for bit.
MapRun predict_grid(const geo::Interpolator& interpolator, const geo::Grid& grid,
                    std::vector<std::int32_t> regions, const std::optional<geo::Grid>& whole,
                    int jobs) {
    MapRun run{grid, std::move(regions), {}, 0};
    std::vector<unsigned char> inside(grid.size());
    for (std::size_t i = 0; i < grid.size(); ++i) inside[i] = run.regions[i] != geo::kOutside;
    std::vector<geo::Prediction> out(grid.size());
    const std::optional<geo::TileOffset> offset =
        whole ? geo::tile_offset(*whole, grid) : std::nullopt;
    if (offset) {
        std::vector<geo::Planar> centres;
        for (std::size_t r = 0; r < grid.rows; ++r)
            for (std::size_t c = 0; c < grid.cols; ++c)
                if (inside[r * grid.cols + c])
                    centres.push_back({whole->x(offset->col + c), whole->y(offset->row + r)});
        std::vector<geo::Prediction> at(centres.size());
        run.fallbacks = interpolator.predict(centres, at, jobs);
        std::size_t next = 0;
        for (std::size_t i = 0; i < grid.size(); ++i)
            if (inside[i]) out[i] = at[next++];
    } else {
        const geo::PredictionGrid cells{grid.xmin, grid.ymax, grid.cell,
                                        static_cast<int>(grid.cols), static_cast<int>(grid.rows)};
        run.fallbacks = interpolator.predict(cells, inside, out, jobs);
    }
    run.values.resize(grid.size());
    for (std::size_t i = 0; i < grid.size(); ++i) run.values[i] = out[i].value;
    geo::clip_values(run.values, run.regions);
    return run;
}

// The cells of the whole map that a tile cut by --extent may lie on: the
// corner of the map's own extent and the tile's cell, with room for any
// tile east and south of it (a province's grid may hold more cells than one
// run could predict, while only its corner and cell place a tile's centres).
// None without a tile.
std::optional<geo::Grid> whole_lattice(const MapArguments& a, const geo::Grid& tile,
                                       std::span<const geo::Planar> boundary,
                                       std::span<const geo::Planar> samples) {
    if (!a.extent) return std::nullopt;
    const std::optional<geo::Extent> extent = geo::map_extent(std::nullopt, boundary, samples);
    if (!extent) return std::nullopt;
    constexpr std::size_t kRoom = std::size_t{1} << 31;
    return geo::Grid{extent->xmin, extent->ymax, tile.cell, kRoom, kRoom};
}

int map_command(const std::vector<std::string>& args) {
    auto read = read_map_arguments(args);
    if (auto* wrong = std::get_if<std::string>(&read)) {
        std::cerr << "map: " << calc::excerpt(*wrong) << "\n";
        return kWrongArguments;
    }
    const MapArguments& a = std::get<MapArguments>(read);
    const calc::SummaryNutrient& nutrient = calc::kSummaryNutrients[a.nutrient];
    std::error_code ec;
    const fs::path grades =
        a.grades ? fs::path(*a.grades)
                 : grading_file(program_folder(), fs::current_path(ec), ARDAVEL_SOURCE_DATA_DIR);
    std::vector<NamedFile> inputs{{"--bank", a.bank}, {"--grades", grades.string()}};
    if (a.boundary) inputs.push_back({"--boundary", *a.boundary});
    if (a.predict) inputs.push_back({"--predict", *a.predict});
    std::vector<NamedFile> outputs;
    if (a.png) outputs.push_back({"--png", *a.png});
    if (a.geotiff) outputs.push_back({"--geotiff", *a.geotiff});
    if (!outputs_apart("map", inputs, outputs)) return kWrongArguments;

    std::vector<geo::LonLat> wanted;
    if (a.predict) {
        std::optional<std::string> text = read_input(*a.predict, kMaxPointsBytes);
        if (!text) return kWrongArguments;
        auto points = parse_points_csv(*text);
        if (auto* why = std::get_if<std::string>(&points)) {
            std::cerr << "map: --predict " << calc::excerpt(*a.predict) << ": " << *why << "\n";
            return kWrongArguments;
        }
        wanted = std::get<std::vector<geo::LonLat>>(points);
    }

    std::optional<calc::Json> bank = read_bank(a.bank);
    if (!bank) return 1;
    const records::GradingRead grading = records::read_grading(grades);
    if (!grading.problem.empty()) std::cerr << grading.problem << "\n";
    const calc::GradeScale* scale =
        grading.problem.empty() ? grading.grading.find(std::string(nutrient.name)) : nullptr;

    const records::MapRecords plots =
        records::map_records(*bank, records::records_where(*bank, a.where));
    const Samples found = samples_of(*bank, plots, nutrient.record_key);
    const std::optional<int> meridian = geo::map_meridian(found.points);
    std::optional<geo::MapProjection> projection;
    try {
        if (meridian) projection.emplace(*meridian);
    } catch (const std::exception& e) {
        std::cerr << "map: " << e.what() << "\n";
        return 1;
    }
    std::vector<geo::Sample> projected;
    for (std::size_t i = 0; projection && i < found.points.size(); ++i) {
        const geo::Planar p = projection->forward(found.points[i]);
        if (std::isfinite(p.x) && std::isfinite(p.y))
            projected.push_back({p.x, p.y, found.values[i]});
    }
    const std::vector<geo::Sample> samples = geo::merge_samples(projected);
    if (samples.size() < kMinSamples) {
        std::cerr << "map: " << nutrient.name << " has " << samples.size()
                  << " samples (records with coordinates and a value above 0, one per place); "
                     "a map needs at least "
                  << kMinSamples << "\n";
        return 1;
    }

    geo::MapBoundary boundary;
    if (a.boundary) {
        boundary = geo::read_map_boundary(*a.boundary, *projection);
        if (!boundary.reason.empty()) {
            std::cerr << "map: --boundary: " << boundary.reason << "\n";
            return kWrongArguments;
        }
    }
    std::vector<geo::Planar> points;
    for (const geo::Sample& s : samples) points.push_back({s.x, s.y});
    const std::vector<geo::Planar> outline = geo::boundary_points(boundary.townships);
    const std::optional<geo::Extent> extent = geo::map_extent(a.extent, outline, points);
    geo::Grid grid;
    try {
        grid = geo::make_grid(*extent, a.cell);
    } catch (const std::invalid_argument& e) {
        std::cerr << "map: " << e.what() << "\n";
        return kWrongArguments;
    }

    const int jobs = jobs_of(a);
    const geo::VariogramResult variogram = geo::make_variogram(samples, a.variogram, jobs);
    if (variogram.variogram && !variogram.variogram->note.empty())
        std::cerr << "map: " << variogram.variogram->note << "\n";
    const bool krige = a.method == geo::Method::kriging && variogram.variogram;
    const geo::Interpolator interpolator =
        krige ? geo::Interpolator::kriging(samples, variogram.variogram->model, a.nmax)
              : geo::Interpolator::idw(samples, a.nmax);
    const geo::CrossValidation cv = interpolator.cross_validate(jobs);
    MapRun run = predict_grid(
        interpolator, grid,
        a.boundary ? geo::township_cells(grid, boundary.townships)
                   : geo::hull_cells(grid, points, geo::median_nearest_distance(points)),
        whole_lattice(a, grid, outline, points), jobs);

    std::vector<std::string> names;
    for (const geo::Township& t : boundary.townships) names.push_back(t.name);
    std::vector<std::int32_t> cell_grades;
    geo::GradeAreas areas;
    calc::Json grade_list = calc::Json::array();
    if (scale) {
        cell_grades = geo::grade_cells(run.values, *scale);
        areas = geo::grade_areas(grid, cell_grades, *scale, run.regions, names);
        for (const geo::GradeArea& g : areas.whole.grades)
            grade_list.push_back({{"等级", g.grade}, {"公顷", g.hectares}, {"比例", g.percent}});
    }

    calc::Json out = calc::Json::object();
    out["nutrient"] = std::string(nutrient.name);
    out["n"] = samples.size();
    out["crs"] = projection->crs();
    out["variogram"] = variogram.variogram ? variogram_json(*variogram.variogram) : calc::Json();
    if (!variogram.variogram) out["原因"] = variogram.reason;
    out["cv"] = {{"me", cv.me}, {"mae", cv.mae}, {"rmse", cv.rmse}, {"n", cv.n}};
    out["grid"] = {{"cols", grid.cols},
                   {"rows", grid.rows},
                   {"cell", grid.cell},
                   {"xmin", grid.xmin},
                   {"ymax", grid.ymax}};
    out["grades"] = std::move(grade_list);
    long long fallbacks = cv.fallbacks + run.fallbacks;
    if (a.predict) {
        std::vector<geo::Planar> at(wanted.size());
        projection->forward(wanted, at);
        std::vector<geo::Prediction> predicted(wanted.size());
        fallbacks += interpolator.predict(at, predicted, jobs);
        calc::Json list = calc::Json::array();
        for (std::size_t i = 0; i < wanted.size(); ++i)
            list.push_back({{"lon", wanted[i].lon},
                            {"lat", wanted[i].lat},
                            {"x", at[i].x},
                            {"y", at[i].y},
                            {"value", predicted[i].value},
                            {"variance", predicted[i].variance}});
        out["predictions"] = std::move(list);
    }
    if (fallbacks > 0) std::cerr << "map: " << geo::kSingularNote << "\n";
    std::cout << out.dump(2, ' ', false, calc::Json::error_handler_t::replace) << "\n";

    int status = 0;
    if (a.geotiff) {
        tidy_folder_of(*a.geotiff);
        const std::string err = geo::write_geotiff(*a.geotiff, grid, run.values, projection->crs());
        if (!err.empty()) {
            std::cerr << "map: " << err << "\n";
            status = 1;
        }
    }
    if (a.png && !scale) {
        std::cerr << "map: no picture without the grades of " << nutrient.name << ": "
                  << calc::excerpt(*a.png) << " is not written\n";
        status = 1;
    } else if (a.png) {
        tidy_folder_of(*a.png);
        ChartDrawing drawing;
        report::NutrientMap map;
        map.title =
            records::common_place(*bank, plots) + "土壤" + std::string(nutrient.name) + "分布图";
        map.grid = grid;
        map.grades = std::move(cell_grades);
        map.scale = *scale;
        map.areas = std::move(areas);
        map.boundary = std::move(boundary.townships);
        map.samples = std::move(points);
        map.note = report::cross_validation_line(cv.rmse, std::string(nutrient.unit),
                                                 static_cast<std::size_t>(cv.n));
        const std::string err = report::write_nutrient_map_png(*a.png, map);
        if (!err.empty()) {
            std::cerr << "map: " << err << "\n";
            status = 1;
        }
    }
    return status;
}

}  // namespace

const Command kMap{
    .name = "map",
    .arguments =
        "--bank FILE --nutrient 有效磷 [--where 县=莒南县] [--method kriging|idw] [--nmax N] "
        "[--variogram MODEL:N,S,R] [--cell M] [--boundary FILE] [--extent XMIN,YMIN,XMAX,YMAX] "
        "[--png F] [--geotiff F] [--predict POINTS.csv] [--jobs N] [--grades FILE]",
    .help =
        "print as JSON the nutrient map of the records with coordinates and a\n"
        "value above 0: the samples (one per place), the transverse Mercator it\n"
        "is drawn in, the variogram (fitted, or --variogram sph|exp|gau:NUGGET,PSILL,RANGE),\n"
        "the leave-one-out cross-validation, the grid and each grade's area;\n"
        "ordinary kriging from the --nmax nearest samples (16), or --method idw\n"
        "(12); the cells outside --boundary (GeoJSON, Shapefile, GeoPackage) or\n"
        "the samples' hull are -9999; --extent cuts the grid to a tile in the\n"
        "map's metres while every sample counts; --png draws the map, --geotiff\n"
        "writes the grid, --predict predicts at the points of a CSV file\n"
        "(lon,lat); exit 1 below 10 samples\n",
    .min_arguments = 4,
    .max_arguments = 30,
    .run = map_command,
};

}  // namespace cli
