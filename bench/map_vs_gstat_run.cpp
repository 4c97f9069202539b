// This program's half of bench/map_vs_gstat.sh: the same work as R's gstat is
// given there, through geo::Interpolator as the map command and the map window
// call it.
//
//   map_vs_gstat_run generate N FILE.csv [trend]
//       N samples of bench/synthetic_field.h (or, with "trend", a plane plus
//       noise) written as x,y,value
//   map_vs_gstat_run kriging|idw FILE.csv OUT.bin THREADS
//       the samples read and merged, the interpolator built and the
//       1,000 × 1,000 grid of cell centres (20 m cells over 20 km, rows from
//       the north) predicted, kriging with the benchmark's spherical model from
//       the 16 nearest samples or inverse distance weighting from the 12
//       nearest; the seconds of the building and the predicting printed, the
//       predictions written as doubles (all values, then all variances)
//   map_vs_gstat_run variogram FILE.csv LAGS.csv
//       the empirical classes (dist,gamma,pairs, shortest round-trip text),
//       the cutoff and each model's fit printed
#include <charconv>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "calc/numbers.h"
#include "geo/kriging.h"
#include "geo/samples.h"
#include "geo/variogram.h"
#include "synthetic_field.h"

namespace {

int usage() {
    std::cerr << "usage: map_vs_gstat_run generate N FILE.csv [trend]\n"
                 "       map_vs_gstat_run kriging|idw FILE.csv OUT.bin THREADS\n"
                 "       map_vs_gstat_run variogram FILE.csv LAGS.csv\n";
    return 2;
}

std::vector<geo::Sample> trend(int count) {
    std::mt19937 rng(23);
    std::uniform_int_distribution<long long> place(
        0, static_cast<long long>(bench_field::kExtent) * bench_field::kPerMetre);
    std::normal_distribution<double> noise(0, 1);
    std::vector<geo::Sample> out;
    for (int i = 0; i < count; ++i) {
        const double x = static_cast<double>(place(rng)) / bench_field::kPerMetre;
        const double y = static_cast<double>(place(rng)) / bench_field::kPerMetre;
        const double v = 10 + 0.001 * x + 0.0005 * y + noise(rng);
        out.push_back({x, y, std::round(v * 256) / 256});
    }
    return geo::merge_samples(out);
}

bool write_csv(const std::string& path, std::span<const geo::Sample> samples) {
    std::ofstream out(path);
    out << "x,y,value\n";
    for (const geo::Sample& s : samples) {
        out << calc::shortest_text(s.x) << ',' << calc::shortest_text(s.y) << ','
            << calc::shortest_text(s.value) << '\n';
    }
    return static_cast<bool>(out);
}

std::vector<geo::Sample> read_csv(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);  // the header
    std::vector<geo::Sample> out;
    while (std::getline(in, line)) {
        double v[3] = {0, 0, 0};
        const char* p = line.data();
        const char* end = line.data() + line.size();
        for (double& value : v) {
            p = std::from_chars(p, end, value).ptr;
            if (p < end && *p == ',') ++p;
        }
        out.push_back({v[0], v[1], v[2]});
    }
    return geo::merge_samples(out);
}

int predict(bool kriging, const std::string& csv, const std::string& bin, int threads) {
    const std::vector<geo::Sample> samples = read_csv(csv);
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    const geo::Interpolator method =
        kriging ? geo::Interpolator::kriging(samples, bench_field::kModel, 16)
                : geo::Interpolator::idw(samples, 12);
    const auto built = Clock::now();
    const int side = bench_field::kSide;
    const geo::PredictionGrid grid{0, bench_field::kExtent, bench_field::kExtent / side, side,
                                   side};
    std::vector<geo::Prediction> out(static_cast<size_t>(side) * side);
    const long long fallbacks = method.predict(grid, {}, out, threads);
    const auto done = Clock::now();
    const std::chrono::duration<double> build = built - start;
    const std::chrono::duration<double> all = done - start;
    std::cout << "seconds " << all.count() << " build " << build.count() << " fallbacks "
              << fallbacks << " samples " << samples.size() << '\n';
    std::vector<double> flat(out.size() * 2);
    for (size_t i = 0; i < out.size(); ++i) {
        flat[i] = out[i].value;
        flat[out.size() + i] = out[i].variance;
    }
    std::ofstream file(bin, std::ios::binary);
    file.write(reinterpret_cast<const char*>(flat.data()),
               static_cast<std::streamsize>(flat.size() * sizeof(double)));
    return file ? 0 : 1;
}

int variogram(const std::string& csv, const std::string& lags_csv) {
    const std::vector<geo::Sample> samples = read_csv(csv);
    const geo::Empirical e = geo::empirical_variogram(samples, 1);
    std::ofstream out(lags_csv);
    out << "dist,gamma,pairs\n";
    for (const geo::Lag& lag : e.lags) {
        out << calc::shortest_text(lag.dist) << ',' << calc::shortest_text(lag.gamma) << ','
            << lag.pairs << '\n';
    }
    std::cout << "cutoff " << calc::shortest_text(e.cutoff) << " n " << samples.size() << '\n';
    const double variance = geo::sample_variance(samples);
    for (const geo::ModelKind kind :
         {geo::ModelKind::spherical, geo::ModelKind::exponential, geo::ModelKind::gaussian}) {
        const geo::Fit fit = geo::fit_model(kind, e, variance);
        std::cout << geo::model_name(kind) << " nugget " << fit.model.nugget << " psill "
                  << fit.model.psill << " range " << fit.model.range << " wsse " << fit.wsse
                  << (fit.converged ? "" : " (not converged: the starting model)") << '\n';
    }
    const geo::VariogramResult chosen = geo::make_variogram(samples);
    if (chosen.variogram) {
        std::cout << "chosen " << geo::model_name(chosen.variogram->model.kind) << ' '
                  << chosen.variogram->note << '\n';
    }
    return out ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() >= 3 && args[0] == "generate") {
        const int count = std::stoi(args[1]);
        const bool is_trend = args.size() == 4 && args[3] == "trend";
        return write_csv(args[2], is_trend ? trend(count) : bench_field::samples(count)) ? 0 : 1;
    }
    if (args.size() == 4 && (args[0] == "kriging" || args[0] == "idw")) {
        return predict(args[0] == "kriging", args[1], args[2], std::stoi(args[3]));
    }
    if (args.size() == 3 && args[0] == "variogram") return variogram(args[1], args[2]);
    return usage();
}
