// The nearest samples of the points of a block, picked among candidates
// gathered once: the same samples in the same order as a search of them all,
// on a lattice where many samples lie at equal distances (lower index first),
// with a sample left out; and the predictions of a grid, cell by cell, equal
// to those of each cell by itself and to those of any part of the grid.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "geo/kriging.h"
#include "geo/neighbours.h"
#include "geo/samples.h"

namespace {

using geo::Sample;

// A 10 m lattice, shuffled so that the index order is not the lattice's.
std::vector<Sample> lattice(int side) {
    std::vector<Sample> samples;
    for (int i = 0; i < side; ++i) {
        for (int j = 0; j < side; ++j) {
            samples.push_back({10.0 * i, 10.0 * j, std::sin(i * 0.7) + std::cos(j * 0.4) + 3});
        }
    }
    std::mt19937 rng(3);
    std::shuffle(samples.begin(), samples.end(), rng);
    return samples;
}

// The k nearest of all samples by (squared distance, index).
std::vector<std::pair<double, std::uint32_t>> brute(const std::vector<Sample>& samples, double x,
                                                    double y, size_t k, std::int64_t left_out) {
    std::vector<std::pair<double, std::uint32_t>> all;
    for (size_t i = 0; i < samples.size(); ++i) {
        if (static_cast<std::int64_t>(i) == left_out) continue;
        const double dx = samples[i].x - x;
        const double dy = samples[i].y - y;
        all.emplace_back(dx * dx + dy * dy, static_cast<std::uint32_t>(i));
    }
    std::sort(all.begin(), all.end());
    all.resize(std::min(k, all.size()));
    return all;
}

TEST(Neighbours, CandidatesGiveTheNearestWithTiesByIndex) {
    const std::vector<Sample> samples = lattice(12);
    const geo::NeighbourIndex index(samples);
    geo::Candidates candidates;
    std::mt19937 rng(8);
    std::uniform_real_distribution<double> offset(-1, 1);
    // Block centres on lattice points, half-way between them and off the
    // lattice; points at the block's corners (on the lattice's symmetry
    // lines: ties at every distance) and inside it.
    const std::vector<std::pair<double, double>> centres = {{50, 50},  {55, 55}, {0, 0},
                                                            {-30, 40}, {113, 2}, {47.3, 61.9}};
    for (const size_t k : {1, 4, 12, 16, 200}) {
        for (const auto& [cx, cy] : centres) {
            for (const double reach : {0.0, 5.0, 25.0}) {
                candidates.gather(index, cx, cy, reach, k);
                std::vector<std::pair<double, double>> points = {{cx, cy}};
                if (reach > 0) {
                    const double h = reach / std::sqrt(2.0);
                    points.insert(points.end(), {{cx - h, cy - h}, {cx + h, cy + h}, {cx + h, cy}});
                    for (int i = 0; i < 5; ++i) {
                        points.emplace_back(cx + offset(rng) * h, cy + offset(rng) * h);
                    }
                }
                for (const auto& [x, y] : points) {
                    std::vector<std::uint32_t> got(k);
                    std::vector<double> d2(k);
                    const size_t n = candidates.nearest(x, y, k, -1, got.data(), d2.data());
                    const auto want = brute(samples, x, y, k, -1);
                    ASSERT_EQ(n, want.size()) << k << " at " << x << "," << y;
                    for (size_t i = 0; i < n; ++i) {
                        ASSERT_EQ(got[i], want[i].second) << k << " at " << x << "," << y;
                        ASSERT_EQ(d2[i], want[i].first);
                    }
                }
            }
        }
    }
    // One point with one sample left out: gathered for k + 1.
    for (const std::uint32_t out : {0U, 17U, 143U}) {
        const Sample& s = samples[out];
        candidates.gather(index, s.x, s.y, 0, 9);
        std::vector<std::uint32_t> got(8);
        std::vector<double> d2(8);
        ASSERT_EQ(candidates.nearest(s.x, s.y, 8, out, got.data(), d2.data()), 8U);
        const auto want = brute(samples, s.x, s.y, 8, out);
        for (size_t i = 0; i < 8; ++i) EXPECT_EQ(got[i], want[i].second) << out;
    }
}

std::uint64_t bits(double v) {
    return std::bit_cast<std::uint64_t>(v);
}

// The element of row r and column c of a grid of `cols` columns.
size_t cell(int r, int c, int cols) {
    return static_cast<size_t>(r) * static_cast<size_t>(cols) + static_cast<size_t>(c);
}

// Cells whose centres fall on the lattice, half-way between its points and
// everywhere else, and on a cluster: a grid's cells equal each cell predicted
// by itself and the cells of a part of the grid, bit for bit.
TEST(Neighbours, GridCellsEqualEachCellAloneAndEveryTile) {
    std::vector<Sample> samples = lattice(15);
    // And a cluster far denser than the lattice: its blocks are cut smaller.
    std::mt19937 rng(4);
    std::uniform_real_distribution<double> near(-0.5, 0.5);
    for (int i = 0; i < 100; ++i) {
        samples.push_back({71 + near(rng), 69 + near(rng), 2 + near(rng)});
    }
    const geo::PredictionGrid whole{-7.5, 147.5, 2.5, 62, 62};
    std::vector<geo::Interpolator> methods;
    methods.push_back(geo::Interpolator::kriging(samples, {geo::ModelKind::spherical, 0.1, 1, 45}));
    methods.push_back(geo::Interpolator::idw(samples));
    for (const geo::Interpolator& method : methods) {
        std::vector<geo::Prediction> all(static_cast<size_t>(whole.cols * whole.rows));
        method.predict(whole, {}, all, 1);
        for (int r = 0; r < whole.rows; r += 3) {
            for (int c = 0; c < whole.cols; ++c) {
                const geo::Prediction p = method.predict(geo::Planar{
                    whole.xmin + (c + 0.5) * whole.cell, whole.ymax - (r + 0.5) * whole.cell});
                const geo::Prediction& q = all[cell(r, c, whole.cols)];
                ASSERT_EQ(bits(p.value), bits(q.value)) << r << "," << c;
                ASSERT_EQ(bits(p.variance), bits(q.variance)) << r << "," << c;
            }
        }
        // A tile of 23 × 17 cells starting at column 13 and row 29.
        const geo::PredictionGrid tile{whole.xmin + 13 * whole.cell, whole.ymax - 29 * whole.cell,
                                       whole.cell, 23, 17};
        std::vector<geo::Prediction> part(static_cast<size_t>(tile.cols * tile.rows));
        method.predict(tile, {}, part, 2);
        for (int r = 0; r < tile.rows; ++r) {
            for (int c = 0; c < tile.cols; ++c) {
                const geo::Prediction& p = part[cell(r, c, tile.cols)];
                const geo::Prediction& q = all[cell(r + 29, c + 13, whole.cols)];
                ASSERT_EQ(bits(p.value), bits(q.value)) << r << "," << c;
                ASSERT_EQ(bits(p.variance), bits(q.variance)) << r << "," << c;
            }
        }
    }
}

}  // namespace
