// A synthetic nutrient field for the map benchmarks: samples scattered at
// random over a square of 20 km in projected metres, a smooth wave of ±8 about
// 25 plus noise of standard deviation 1.5, with a fixed spherical model that
// suits it. The coordinates are multiples of 1/1024 m and the values
// multiples of 1/256, so that their shortest decimal text (at most 15 digits)
// reads back as the same binary numbers in any program, and fine enough that
// two samples are hardly ever at equal distances from a cell's centre (the
// 16th nearest is then a matter of how ties are broken, which differs between
// programs); no two samples share a point.
#pragma once

#include <cmath>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "geo/samples.h"
#include "geo/variogram.h"

namespace bench_field {

inline constexpr double kExtent = 20000;  // metres
inline constexpr int kSide = 1000;        // cells on each side of the grid
inline constexpr long long kPerMetre = 1024;

inline const geo::Model kModel{geo::ModelKind::spherical, 2.2, 30, 6000};

inline std::vector<geo::Sample> samples(int count, unsigned seed = 17) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<long long> place(0, static_cast<long long>(kExtent) * kPerMetre);
    std::normal_distribution<double> noise(0, 1.5);
    std::set<std::pair<long long, long long>> taken;
    std::vector<geo::Sample> out;
    out.reserve(static_cast<size_t>(count));
    while (static_cast<int>(out.size()) < count) {
        const long long i = place(rng);
        const long long j = place(rng);
        const double e = noise(rng);
        if (!taken.emplace(i, j).second) continue;
        const double x = static_cast<double>(i) / kPerMetre;
        const double y = static_cast<double>(j) / kPerMetre;
        const double v = 25 + 8 * std::sin(x / 2300) * std::cos(y / 3100) + e;
        out.push_back({x, y, std::round(v * 256) / 256});
    }
    return out;
}

}  // namespace bench_field
