/*
 * Carries out the map command: the arguments become a MapRequest, nutrient_map_run interpolates,
 * and the outcome goes out as one JSON document, then as the files asked for. Notes and reasons go
 * to standard error, so standard output holds the JSON alone. What follows the interpolation reads
 * the one NutrientMapRun, and map_picture, which takes parts out of it, has to come last.
 * Arguments at fault end with status 2, other failures with 1; a file that cannot be written is
 * told after the JSON is out.
 */
#include "cli/map.h"

#include <filesystem>
#include <iostream>
#include <optional>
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
#include "geo/raster.h"
#include "records/nutrient_map_run.h"
#include "records/plot_map.h"
#include "records/soil_grading.h"
#include "report/nutrient_map.h"

namespace cli {
namespace {

namespace fs = std::filesystem;

// The folder of the running program, by Linux's link /proc/self/exe; an empty path where that
// cannot be read, as the error_code form does not throw.
fs::path program_folder() {
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : self.parent_path();
}

calc::Json variogram_json(const geo::Variogram& v) {
    // Made an array at once, so that a variogram without lags prints [] and not null.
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

// A count above 0 is the one given with --jobs. Otherwise the number of hardware threads is used,
// up to kMaxJobs; hardware_concurrency may answer 0 when it does not know, which becomes 1.
int jobs_of(const MapArguments& a) {
    if (a.jobs > 0) return a.jobs;
    const unsigned n = std::thread::hardware_concurrency();
    return n == 0 ? 1 : static_cast<int>(std::min<unsigned>(n, kMaxJobs));
}

// The picture of a run made with a scale: its cells' grades, areas,
// boundary and samples moved into it, the cross-validation line below.
report::NutrientMap map_picture(records::NutrientMapRun& run, std::string title,
                                const calc::GradeScale& scale, std::size_t nutrient) {
    const std::string unit(calc::kSummaryNutrients[nutrient].unit);
    // run has lost the moved parts afterwards, so what else needs them, such as the grade areas in
    // the JSON, has to be made before this call. The grid is copied and stays usable.
    return {.title = std::move(title),
            .grid = run.grid,
            .grades = std::move(run.cell_grades),
            .scale = scale,
            .areas = std::move(run.areas),
            .boundary = std::move(run.townships),
            .samples = std::move(run.points),
            .note = report::cross_validation_line(run.cv.rmse, unit,
                                                  static_cast<std::size_t>(run.cv.n))};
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
    // --grades goes before the search, for which grading_file is given the program's folder, the
    // current one and a folder fixed at compile time.
    const fs::path grades =
        a.grades ? fs::path(*a.grades)
                 : grading_file(program_folder(), fs::current_path(ec), ARDAVEL_SOURCE_DATA_DIR);
    // The grading file counts as an input also when it was found and not named, so --png and
    // --geotiff cannot be pointed at it.
    std::vector<NamedFile> inputs{{"--bank", a.bank}, {"--grades", grades.string()}};
    if (a.boundary) inputs.push_back({"--boundary", *a.boundary});
    if (a.predict) inputs.push_back({"--predict", *a.predict});
    std::vector<NamedFile> outputs;
    if (a.png) outputs.push_back({"--png", *a.png});
    if (a.geotiff) outputs.push_back({"--geotiff", *a.geotiff});
    if (!outputs_apart("map", inputs, outputs)) return kWrongArguments;

    std::vector<geo::LonLat> wanted;
    // The points are read before the bank, so a mistake in a small file is told before the long
    // work begins.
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
    // A grading that cannot be read does not stop the command: it is told, scale stays null, and
    // the map is computed without grades to draw it by. grading has to outlive scale, a pointer
    // got from it.
    if (!grading.problem.empty()) std::cerr << grading.problem << "\n";
    const calc::GradeScale* scale =
        grading.problem.empty() ? grading.grading.find(std::string(nutrient.name)) : nullptr;

    const records::MapRecords plots =
        records::map_records(*bank, records::records_where(*bank, a.where));
    records::MapRequest request{.nutrient = a.nutrient,
                                .method = a.method,
                                .nmax = a.nmax,
                                .variogram = a.variogram,
                                .cell = a.cell,
                                .extent = a.extent,
                                .boundary = std::nullopt,
                                .boundary_layer = nullptr,
                                .scale = scale,
                                .jobs = jobs_of(a),
                                .control = {}};
    if (a.boundary) request.boundary = fs::path(*a.boundary);
    records::NutrientMapRun run = records::nutrient_map_run(*bank, plots, request);
    // A boundary or grid that fails goes back to the arguments, hence status 2; too few samples or
    // a failed projection lie with the records, hence 1. With no default, a compiler can warn when
    // MapFailure gets a new value.
    switch (run.failure) {
        case records::MapFailure::none:
        case records::MapFailure::cancelled:
            break;
        case records::MapFailure::boundary:
            std::cerr << "map: --boundary: " << run.reason << "\n";
            return kWrongArguments;
        case records::MapFailure::grid:
            std::cerr << "map: " << run.reason << "\n";
            return kWrongArguments;
        case records::MapFailure::few_samples:
        case records::MapFailure::projection:
            std::cerr << "map: " << run.reason << "\n";
            return 1;
    }
    if (!run.note.empty()) std::cerr << "map: " << run.note << "\n";
    const geo::Grid& grid = run.grid;
    const geo::CrossValidation& cv = run.cv;
    calc::Json grade_list = calc::Json::array();
    for (const geo::GradeArea& g : run.areas.whole.grades)
        grade_list.push_back({{"等级", g.grade}, {"公顷", g.hectares}, {"比例", g.percent}});

    calc::Json out = calc::Json::object();
    out["nutrient"] = std::string(nutrient.name);
    out["n"] = run.samples;
    out["crs"] = run.projection->crs();
    const geo::VariogramResult& variogram = run.variogram;
    // Without a variogram the key stays, as null, and 原因 gives the reason.
    out["variogram"] = variogram.variogram ? variogram_json(*variogram.variogram) : calc::Json();
    if (!variogram.variogram) out["原因"] = variogram.reason;
    out["cv"] = {{"me", cv.me}, {"mae", cv.mae}, {"rmse", cv.rmse}, {"n", cv.n}};
    out["grid"] = {{"cols", grid.cols},
                   {"rows", grid.rows},
                   {"cell", grid.cell},
                   {"xmin", grid.xmin},
                   {"ymax", grid.ymax}};
    out["grades"] = std::move(grade_list);
    long long fallbacks = run.fallbacks;
    if (a.predict) {
        // The points go through the run's own projection and interpolator, so they are predicted
        // in the same metres and from the same samples as the grid. wanted, at and predicted are
        // matched by index and need equal sizes.
        std::vector<geo::Planar> at(wanted.size());
        run.projection->forward(wanted, at);
        std::vector<geo::Prediction> predicted(wanted.size());
        fallbacks += run.interpolator->predict(at, predicted, request.jobs);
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
    // dump would by default throw on text that is not valid UTF-8; replace puts U+FFFD in its
    // place, so one bad name cannot lose the whole result.
    std::cout << out.dump(2, ' ', false, calc::Json::error_handler_t::replace) << "\n";

    // From here a failure only sets the status: a GeoTIFF that fails does not keep the picture
    // from being tried.
    int status = 0;
    if (a.geotiff) {
        tidy_folder_of(*a.geotiff);
        const std::string err =
            geo::write_geotiff(*a.geotiff, grid, run.values, run.projection->crs());
        if (!err.empty()) {
            std::cerr << "map: " << err << "\n";
            status = 1;
        }
    }
    // A picture needs the grades' scale, which is null when the grading could not be read or has
    // none for the nutrient; the GeoTIFF above holds plain values and does without.
    if (a.png && !scale) {
        std::cerr << "map: no picture without the grades of " << nutrient.name << ": "
                  << calc::excerpt(*a.png) << " is not written\n";
        status = 1;
    } else if (a.png) {
        tidy_folder_of(*a.png);
        ChartDrawing drawing;
        const report::NutrientMap map = map_picture(
            run,
            records::common_place(*bank, plots) + "土壤" + std::string(nutrient.name) + "分布图",
            *scale, a.nutrient);
        const std::string err = report::write_nutrient_map_png(*a.png, map);
        if (!err.empty()) {
            std::cerr << "map: " << err << "\n";
            status = 1;
        }
    }
    return status;
}

}  // namespace

// Four words are the two needed options with their values. The 14 options take at most 28, and
// read_map_arguments refuses a repeat, so a longer call fails there or at the limit of 30.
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
