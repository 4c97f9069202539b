// Predictions of a nutrient map over a 1,000 × 1,000 grid from 1,000, 10,000
// and 100,000 samples scattered over 20 km × 20 km (bench/synthetic_field.h):
// ordinary kriging from the 16 nearest samples (a fixed spherical model) and
// inverse distance weighting from the 12 nearest, on 1 and 2 threads; the
// variogram's classes and fit, and the leave-one-out cross-validation of
// kriging, with 10,000 samples. bench/map_vs_gstat.sh runs the same grids
// beside R's gstat.
//
//   taskset -c 2-3 build/release/bench/map_bench
#include <benchmark/benchmark.h>

#include <map>
#include <optional>
#include <vector>

#include "geo/kriging.h"
#include "geo/samples.h"
#include "geo/variogram.h"
#include "synthetic_field.h"

namespace {

using bench_field::kExtent;
using bench_field::kSide;

const std::vector<geo::Sample>& samples(int count) {
    static std::map<int, std::vector<geo::Sample>> made;
    auto [at, added] = made.try_emplace(count);
    if (added) at->second = geo::merge_samples(bench_field::samples(count));
    return at->second;
}

void run_grid(benchmark::State& state, const geo::Interpolator& method) {
    const geo::PredictionGrid grid{0, kExtent, kExtent / kSide, kSide, kSide};
    std::vector<geo::Prediction> out(static_cast<size_t>(kSide) * kSide);
    const int threads = static_cast<int>(state.range(1));
    for (auto _ : state) {
        method.predict(grid, {}, out, threads);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["cells/s"] = benchmark::Counter(static_cast<double>(out.size()),
                                                   benchmark::Counter::kIsIterationInvariantRate);
}

void grid_args(benchmark::internal::Benchmark* b) {
    b->ArgNames({"samples", "threads"});
    for (const int n : {1000, 10000, 100000}) {
        for (const int threads : {1, 2}) b->Args({n, threads});
    }
}

void BM_KrigingGrid(benchmark::State& state) {
    const auto n = static_cast<int>(state.range(0));
    run_grid(state, geo::Interpolator::kriging(samples(n), bench_field::kModel, 16));
}
BENCHMARK(BM_KrigingGrid)->Apply(grid_args)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_IdwGrid(benchmark::State& state) {
    run_grid(state, geo::Interpolator::idw(samples(static_cast<int>(state.range(0))), 12));
}
BENCHMARK(BM_IdwGrid)->Apply(grid_args)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_VariogramFit(benchmark::State& state) {
    for (auto _ : state) {
        const geo::VariogramResult v =
            geo::make_variogram(samples(10000), std::nullopt, static_cast<int>(state.range(0)));
        benchmark::DoNotOptimize(v.variogram->wsse);
    }
}
BENCHMARK(BM_VariogramFit)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CrossValidation(benchmark::State& state) {
    const geo::Interpolator krige =
        geo::Interpolator::kriging(samples(10000), bench_field::kModel, 16);
    for (auto _ : state) {
        const geo::CrossValidation cv = krige.cross_validate(1);
        benchmark::DoNotOptimize(cv.rmse);
    }
}
BENCHMARK(BM_CrossValidation)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
