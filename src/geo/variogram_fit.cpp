// The weighted least-squares fit of a variogram model: Levenberg–Marquardt on
// (nugget, ln partial sill, ln range), so that the partial sill and the range
// stay above 0 and a sill growing with the square of the range (a field whose
// variogram has no sill within the cutoff) is a straight valley; the nugget is
// kept ≥ 0 by projection and left out of the step while it is at 0 and the
// slope pushes it below; the partial sill and the range likewise at floors a
// billionth of their starting values.
#include <Eigen/Dense>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <vector>

#include "geo/variogram.h"

namespace geo {

namespace {

constexpr int kMaxIterations = 1000;
constexpr double kRelativeTolerance = 1e-12;
constexpr double kFloor = 1e-9;  // of the starting partial sill and range

using Vec3 = Eigen::Vector3d;

// Classes that rise without a sill (a trend, or a structure larger than the
// samples' extent) have no least-squares model: the weighted sum keeps
// falling as the range grows with the partial sill (the Gaussian model turns
// into the parabola c0 + (c/a²)·h², ranges of 10⁹ m and sills of 10¹¹), and the
// search stops somewhere on the way. Such a fit did not converge: a model
// whose practical range (where it reaches 95 % of its partial sill: a for the
// spherical, 3a for the exponential, √3·a for the Gaussian model) lies beyond
// ten cutoffs, a sill the classes do not show, is refused and the starting
// model kept, as for any fit that does not converge.
constexpr double kMaxPracticalRange = 10;  // cutoffs

double practical_range(const Model& m) {
    switch (m.kind) {
        case ModelKind::spherical:
            return m.range;
        case ModelKind::exponential:
            return 3 * m.range;
        case ModelKind::gaussian:
            return std::sqrt(3.0) * m.range;
    }
    return m.range;
}

Model with(ModelKind kind, const Vec3& q) {
    return Model{kind, q[0], std::exp(q[1]), std::exp(q[2])};
}

struct Residuals {
    double sum = 0;                                    // Σ r_j²
    Vec3 gradient = Vec3::Zero();                      // Jᵀr
    Eigen::Matrix3d normal = Eigen::Matrix3d::Zero();  // JᵀJ
};

double partial(ModelKind kind, double t, double* f) {
    // f(t) and f'(t) of the model's shape at t = h / a.
    switch (kind) {
        case ModelKind::spherical:
            if (t >= 1) {
                *f = 1;
                return 0;
            }
            *f = 1.5 * t - 0.5 * t * t * t;
            return 1.5 - 1.5 * t * t;
        case ModelKind::exponential: {
            *f = -std::expm1(-t);
            return std::exp(-t);
        }
        case ModelKind::gaussian: {
            *f = -std::expm1(-t * t);
            return 2 * t * std::exp(-t * t);
        }
    }
    *f = 1;
    return 0;
}

Residuals residuals(ModelKind kind, const Vec3& q, std::span<const Lag> lags,
                    std::span<const double> roots) {
    Residuals r;
    const double psill = std::exp(q[1]);
    const double range = std::exp(q[2]);
    for (size_t j = 0; j < lags.size(); ++j) {
        const double t = lags[j].dist / range;
        double f = 0;
        const double df = partial(kind, t, &f);
        const double gamma = lags[j].dist > 0 ? q[0] + psill * f : 0;
        const double res = roots[j] * (gamma - lags[j].gamma);
        Vec3 row;
        row << (lags[j].dist > 0 ? roots[j] : 0), roots[j] * psill * f, -roots[j] * psill * df * t;
        r.sum += res * res;
        r.gradient += row * res;
        r.normal += row * row.transpose();
    }
    return r;
}

}  // namespace

Fit fit_model(ModelKind kind, const Empirical& empirical, double variance) {
    const Model start = starting_model(kind, empirical, variance);
    const std::span<const Lag> lags = empirical.lags;
    std::vector<double> roots = lag_weights(lags);
    for (double& w : roots) w = std::sqrt(w);
    // A partial sill or range that shrinks towards 0 (a pure nugget effect)
    // stops at these floors, so that both stay above 0.
    const Vec3 lower(0, std::log(start.psill * kFloor), std::log(start.range * kFloor));
    Vec3 p = Vec3(start.nugget, std::log(start.psill), std::log(start.range)).cwiseMax(lower);
    Residuals current = residuals(kind, p, lags, roots);
    const Fit fallback{start, wsse(start, lags), false};
    double lambda = 1e-3;
    bool converged = false;
    for (int iteration = 0; iteration < kMaxIterations && !converged; ++iteration) {
        if (!std::isfinite(current.sum)) return fallback;
        std::array<int, 3> free{};
        int n_free = 0;
        for (int i = 0; i < 3; ++i) {
            const bool held = p[i] <= lower[i] && current.gradient[i] > 0;
            if (!held && current.normal(i, i) > 0) free[n_free++] = i;
        }
        if (n_free == 0) {
            converged = true;
            break;
        }
        bool accepted = false;
        while (!accepted) {
            Eigen::MatrixXd a(n_free, n_free);
            Eigen::VectorXd b(n_free);
            for (int i = 0; i < n_free; ++i) {
                for (int j = 0; j < n_free; ++j) a(i, j) = current.normal(free[i], free[j]);
                a(i, i) *= 1 + lambda;
                b[i] = -current.gradient[free[i]];
            }
            const Eigen::VectorXd step = a.ldlt().solve(b);
            Vec3 trial = p;
            for (int i = 0; i < n_free; ++i) trial[free[i]] += step[i];
            trial = trial.cwiseMax(lower);
            const Residuals next = residuals(kind, trial, lags, roots);
            if (std::isfinite(next.sum) && next.sum < current.sum) {
                const double gain = current.sum - next.sum;
                const double moved =
                    std::max({std::fabs(trial[0] - p[0]) / std::max(p[0], start.psill),
                              std::fabs(trial[1] - p[1]), std::fabs(trial[2] - p[2])});
                converged = gain <= kRelativeTolerance * current.sum || moved < 1e-12;
                p = trial;
                current = next;
                lambda = std::max(lambda / 10, 1e-12);
                accepted = true;
            } else {
                lambda *= 10;
                if (lambda > 1e16) {
                    // No step lowers the sum any more: a minimum (the nugget kept ≥ 0).
                    converged = true;
                    break;
                }
            }
        }
    }
    // A partial sill at its floor leaves the range undetermined (it drifts
    // without changing the sum): the starting range is kept.
    if (p[1] <= lower[1]) p[2] = std::log(start.range);
    const Model model = with(kind, p);
    const bool runaway =
        practical_range(model) > kMaxPracticalRange * std::max(empirical.cutoff, 1.0);
    if (!converged || runaway || !std::isfinite(current.sum)) return fallback;
    const double fitted = wsse(model, lags);
    if (!(fitted <= fallback.wsse)) return fallback;
    return {model, fitted, true};
}

}  // namespace geo
