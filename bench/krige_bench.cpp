// Predictions of a nutrient map over a 1,000 × 1,000 grid from 10,000
// samples scattered over 20 km × 20 km: ordinary kriging from the 16 nearest
// samples (a fixed spherical model) and inverse distance weighting from the
// 12 nearest, on 1 and 2 threads; the variogram's classes and fit, and the
// leave-one-out cross-validation of kriging.
//
//   taskset -c 8-13 build/release/bench/krige_bench
#include <benchmark/benchmark.h>

#include <cmath>
#include <optional>
#include <random>
#include <vector>

#include "geo/kriging.h"
#include "geo/samples.h"
#include "geo/variogram.h"

namespace {

constexpr int kSamples = 10000;
constexpr int kSide = 1000;
constexpr double kExtent = 20000;  // metres

const std::vector<geo::Sample>& samples() {
    // Built on the first call and shared by all the benchmarks here, so they work on the same
    // points. The list they get is what merge_samples returns, not the raw draws.
    static const std::vector<geo::Sample> s = [] {
        // The fixed seed, with x, y and noise drawn in that order for each sample, repeats the
        // same field on every run; reordering the draws changes the data.
        std::mt19937 rng(17);
        std::uniform_real_distribution<double> place(0, kExtent);
        std::normal_distribution<double> noise(0, 1.5);
        std::vector<geo::Sample> out;
        out.reserve(kSamples);
        for (int i = 0; i < kSamples; ++i) {
            const double x = place(rng);
            const double y = place(rng);
            // A smooth surface between 17 and 33 plus noise: at x = 0 the sine is 0, leaving 25
            // and the noise. Its waves are about 14.5 km long in x and 19.5 km in y.
            const double v = 25 + 8 * std::sin(x / 2300) * std::cos(y / 3100) + noise(rng);
            out.push_back({x, y, v});
        }
        return geo::merge_samples(out);
    }();
    return s;
}

const geo::Model kModel{geo::ModelKind::spherical, 2.2, 30, 6000};

void run_grid(benchmark::State& state, const geo::Interpolator& method) {
    // The cell side is 20000 / 1000 = 20 m.
    const geo::PredictionGrid grid{0, kExtent, kExtent / kSide, kSide, kSide};
    // Allocated once, outside the timed loop; each iteration overwrites the same million
    // predictions.
    std::vector<geo::Prediction> out(static_cast<size_t>(kSide) * kSide);
    const int threads = static_cast<int>(state.range(0));
    for (auto _ : state) {
        method.predict(grid, {}, out, threads);
        benchmark::DoNotOptimize(out.data());
    }
    // The rate multiplies the cells by the iterations: 1,000,000 cells at 0.5 s an iteration give
    // 2,000,000 cells/s.
    state.counters["cells/s"] = benchmark::Counter(static_cast<double>(out.size()),
                                                   benchmark::Counter::kIsIterationInvariantRate);
}

void BM_KrigingGrid(benchmark::State& state) {
    // The interpolator is made before run_grid starts timing, so only prediction is measured.
    run_grid(state, geo::Interpolator::kriging(samples(), kModel, 16));
}
// Wall time, because CPU time by default covers the main thread alone and would miss work done on
// others.
BENCHMARK(BM_KrigingGrid)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_IdwGrid(benchmark::State& state) {
    run_grid(state, geo::Interpolator::idw(samples(), 12));
}
BENCHMARK(BM_IdwGrid)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_VariogramFit(benchmark::State& state) {
    for (auto _ : state) {
        const geo::VariogramResult v =
            geo::make_variogram(samples(), std::nullopt, static_cast<int>(state.range(0)));
        benchmark::DoNotOptimize(v.variogram->wsse);
    }
}
BENCHMARK(BM_VariogramFit)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CrossValidation(benchmark::State& state) {
    const geo::Interpolator krige = geo::Interpolator::kriging(samples(), kModel, 16);
    for (auto _ : state) {
        const geo::CrossValidation cv = krige.cross_validate(1);
        benchmark::DoNotOptimize(cv.rmse);
    }
}
BENCHMARK(BM_CrossValidation)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
