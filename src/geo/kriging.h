// Predictions of a nutrient map from its samples: ordinary kriging with a
// variogram model and inverse distance weighting (power 2), each from the
// nearest samples of the point, at single points, over many points or a
// grid's cells on several threads, and their leave-one-out cross-validation.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "geo/projection.h"
#include "geo/samples.h"
#include "geo/variogram.h"

namespace geo {

enum class Method { kriging, idw };

// The neighbourhoods when none is given: the nearest 16 samples for kriging,
// 12 for inverse distance weighting (all when there are fewer).
inline constexpr int kKrigingNeighbours = 16;
inline constexpr int kIdwNeighbours = 12;

// A predicted value and, for kriging, its kriging variance (0 for inverse
// distance weighting and at a sample). `fallback` is set where the kriging
// system of the neighbours was singular: the value is then the inverse
// distance weighting of the same neighbours and the variance the model's
// sill (nugget + partial sill). Never NaN.
struct Prediction {
    double value = 0;
    double variance = 0;
    bool fallback = false;
};

// The cells of a grid, row by row from the north: the centre of column c in
// row r is (xmin + (c + ½)·cell, ymax − (r + ½)·cell).
struct PredictionGrid {
    double xmin = 0;
    double ymax = 0;
    double cell = 1;
    int cols = 0;
    int rows = 0;
};

// Leave-one-out cross-validation: each sample predicted from the others with
// the same method, model and neighbourhood; me = mean(predicted − observed),
// mae = mean |predicted − observed|, rmse = √mean (predicted − observed)²,
// n the samples predicted; `fallbacks` counts singular kriging systems.
struct CrossValidation {
    double me = 0;
    double mae = 0;
    double rmse = 0;
    long long n = 0;
    long long fallbacks = 0;
};

// How a long prediction is followed and stopped: `done`, when given, counts
// the points (or the grid's rows) finished; when `cancel` turns true the
// threads stop at their next point (or row), leaving the rest as it was.
struct PredictControl {
    std::atomic<std::size_t>* done = nullptr;
    const std::atomic<bool>* cancel = nullptr;
};

// What the user is told when some kriging systems were singular.
inline constexpr std::string_view kSingularNote =
    "部分位置的克里格方程组奇异，这些位置改用反距离加权";

class Interpolator {
  public:
    // Ordinary kriging with `model` from the `nmax` nearest samples: the
    // system Σ_j λ_j γ(x_i − x_j) + μ = γ(x_i − x₀), Σ λ_j = 1, in
    // semivariances with γ(0) = 0, so a prediction at a sample is its value;
    // the kriging variance is Σ λ_i γ(x_i − x₀) + μ (solved through the
    // equivalent covariance form, see kriging_system.h). `samples` are merged
    // ones (merge_samples) and at least one; nmax ≤ 0 takes the default.
    static Interpolator kriging(std::vector<Sample> samples, const Model& model,
                                int nmax = kKrigingNeighbours);
    // Inverse distance weighting Σ v_i / d_i² / Σ 1 / d_i² over the `nmax`
    // nearest samples; at a sample, its value.
    static Interpolator idw(std::vector<Sample> samples, int nmax = kIdwNeighbours);
    // All samples with one value predict that value everywhere (variance 0).

    ~Interpolator();
    Interpolator(Interpolator&&) noexcept;
    Interpolator& operator=(Interpolator&&) noexcept;

    Method method() const;
    int neighbours() const;  // the nmax in force
    std::span<const Sample> samples() const;

    // One point (a convenience: many points are cheaper through the calls
    // below).
    Prediction predict(Planar point) const;
    // Many points on `threads` threads (at least 1); `out` has one element per
    // point. The results are the same for any number of threads. Returns the
    // number of fallbacks.
    long long predict(std::span<const Planar> points, std::span<Prediction> out, int threads = 1,
                      PredictControl control = {}) const;
    // A grid's cells (`out` has cols × rows elements, row by row from the
    // north), those whose element of `inside` is 0 left as they are (an empty
    // `inside`: every cell). The same for any number of threads.
    long long predict(const PredictionGrid& grid, std::span<const unsigned char> inside,
                      std::span<Prediction> out, int threads = 1,
                      PredictControl control = {}) const;
    // Leave-one-out cross-validation; n = 0 with fewer than two samples.
    CrossValidation cross_validate(int threads = 1) const;

    struct Impl;

  private:
    explicit Interpolator(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace geo
