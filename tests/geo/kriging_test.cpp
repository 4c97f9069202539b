// Ordinary kriging and inverse distance weighting from the nearest samples:
// a system solved by hand, exactness at the samples, a known field, the
// leave-one-out cross-validation, threads, and the cases without a system.
#include <gtest/gtest.h>

#include <Eigen/Dense>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "geo/kriging.h"
#include "geo/samples.h"
#include "geo/variogram.h"

namespace {

using geo::ModelKind;
using geo::Sample;

std::vector<Sample> random_samples(int n, unsigned seed, double (*field)(double, double)) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> place(0, 1000);
    std::vector<Sample> samples;
    for (int i = 0; i < n; ++i) {
        const double x = place(rng);
        const double y = place(rng);
        samples.push_back({x, y, field(x, y)});
    }
    return samples;
}

std::uint64_t bits(double v) {
    return std::bit_cast<std::uint64_t>(v);
}

double wavy(double x, double y) {
    return 20 + 5 * std::sin(x / 150) * std::cos(y / 220) + x / 400;
}

// The corners of a 100 m square and a spherical model whose range (80 m) is
// shorter than every distance between them: all γ_ij are the sill s, so the
// system s·(1 − λ_i) + μ = γ_i0, Σλ = 1 gives μ = (Σγ_i0 − 3s) / 4,
// λ_i = 1 − (γ_i0 − μ) / s and the variance Σλ_i·γ_i0 + μ.
TEST(Kriging, FourPointSystemSolvedByHand) {
    const geo::Model model{ModelKind::spherical, 1, 4, 80};
    const double sill = 5;
    const std::vector<Sample> corners = {{0, 0, 0}, {100, 0, 0}, {0, 100, 0}, {100, 100, 0}};
    const geo::Planar at{30, 40};
    std::vector<double> g;
    double sum_g = 0;
    for (const Sample& c : corners) {
        g.push_back(geo::semivariance(model, std::hypot(c.x - at.x, c.y - at.y)));
        sum_g += g.back();
    }
    // γ(50) = 1 + 4·(1.5·0.625 − 0.5·0.625³): the nearest corner is within range.
    EXPECT_DOUBLE_EQ(g[0], 1 + 4 * (0.9375 - 0.5 * 0.244140625));
    EXPECT_EQ(g[1], sill);
    const double mu = (sum_g - 3 * sill) / 4;
    double variance = mu;
    for (size_t i = 0; i < corners.size(); ++i) {
        const double lambda = 1 - (g[i] - mu) / sill;
        variance += lambda * g[i];
        // The weight of corner i is the prediction of values 1 there, 0 elsewhere.
        std::vector<Sample> unit = corners;
        unit[i].value = 1;
        const geo::Prediction p = geo::Interpolator::kriging(unit, model).predict(at);
        EXPECT_NEAR(p.value, lambda, 1e-12) << i;
        EXPECT_FALSE(p.fallback);
    }
    std::vector<Sample> valued = corners;
    valued[0].value = 3;  // values must not change the variance
    const geo::Prediction p = geo::Interpolator::kriging(valued, model).predict(at);
    EXPECT_NEAR(p.variance, variance, 1e-12);
    EXPECT_GT(p.variance, 0);
}

// For any configuration the prediction and variance are those of the
// bordered semivariance system [Γ 1; 1ᵀ 0]·[λ; μ] = [γ₀; 1] solved directly.
TEST(Kriging, SolutionOfTheSemivarianceSystem) {
    const std::vector<Sample> samples = random_samples(12, 9, wavy);
    const std::vector<geo::Model> models = {
        {ModelKind::spherical, 0.5, 4, 350},
        {ModelKind::exponential, 0, 3, 200},
        {ModelKind::gaussian, 0.3, 5, 250},
    };
    const geo::Planar at{420, 610};
    for (const geo::Model& model : models) {
        const auto n = static_cast<Eigen::Index>(samples.size());
        Eigen::MatrixXd a = Eigen::MatrixXd::Zero(n + 1, n + 1);
        Eigen::VectorXd b(n + 1);
        for (Eigen::Index i = 0; i < n; ++i) {
            const Sample& si = samples[static_cast<size_t>(i)];
            for (Eigen::Index j = 0; j < n; ++j) {
                const Sample& sj = samples[static_cast<size_t>(j)];
                a(i, j) = geo::semivariance(model, std::hypot(si.x - sj.x, si.y - sj.y));
            }
            a(i, n) = a(n, i) = 1;
            b[i] = geo::semivariance(model, std::hypot(si.x - at.x, si.y - at.y));
        }
        b[n] = 1;
        const Eigen::VectorXd w = a.fullPivLu().solve(b);
        double value = 0;
        for (Eigen::Index i = 0; i < n; ++i) value += w[i] * samples[static_cast<size_t>(i)].value;
        const double variance = w.head(n).dot(b.head(n)) + w[n];
        const geo::Prediction p = geo::Interpolator::kriging(samples, model).predict(at);
        EXPECT_NEAR(p.value, value, 1e-10 * std::fabs(value)) << geo::model_name(model.kind);
        EXPECT_NEAR(p.variance, variance, 1e-10 * variance) << geo::model_name(model.kind);
    }
}

TEST(Kriging, PredictionAtASampleIsItsValue) {
    const std::vector<Sample> samples = random_samples(60, 7, wavy);
    const geo::Model model{ModelKind::exponential, 0.8, 6, 200};
    const std::vector<geo::Interpolator> methods = [&] {
        std::vector<geo::Interpolator> m;
        m.push_back(geo::Interpolator::kriging(samples, model));
        m.push_back(geo::Interpolator::idw(samples));
        return m;
    }();
    for (const geo::Interpolator& method : methods) {
        for (const Sample& s : samples) {
            const geo::Prediction p = method.predict({s.x, s.y});
            EXPECT_EQ(p.value, s.value);
            EXPECT_EQ(p.variance, 0);
        }
        // Just beside a sample the value stays close: no jump to another.
        const geo::Prediction near = method.predict({samples[0].x + 1e-6, samples[0].y});
        EXPECT_NEAR(near.value, samples[0].value, 0.05);
    }
}

// A plane with noise of ±0.05: kriging with a smooth (Gaussian) variogram
// whose nugget is the noise's variance (0.1² / 12) finds the plane within the
// noise away from the edges.
TEST(Kriging, PlaneWithNoiseRecoveredWithinItsNoise) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> noise(-0.05, 0.05);
    auto plane = [](double x, double y) { return 10 + 0.01 * x - 0.02 * y; };
    std::vector<Sample> samples = random_samples(400, 3, [](double, double) { return 0.0; });
    for (Sample& s : samples) s.value = plane(s.x, s.y) + noise(rng);
    const geo::Model model{ModelKind::gaussian, 0.01 / 12, 600, 3000};
    const geo::Interpolator krige = geo::Interpolator::kriging(samples, model);
    std::uniform_real_distribution<double> inner(150, 850);
    double worst = 0;
    for (int i = 0; i < 300; ++i) {
        const double x = inner(rng);
        const double y = inner(rng);
        const geo::Prediction p = krige.predict({x, y});
        EXPECT_FALSE(p.fallback);
        worst = std::max(worst, std::fabs(p.value - plane(x, y)));
    }
    EXPECT_LT(worst, 0.05);
}

// Four samples, each predicted from its two nearest others by 1/d² weights:
//   (0,0)=1 from (1,0)=2 at 1 and (0,2)=4 at 2:   (2 + 4/4) / (1 + 1/4) = 2.4
//   (1,0)=2 from (0,0)=1 at 1 and (3,0)=8 at 2:   (1 + 8/4) / (1 + 1/4) = 2.4
//   (0,2)=4 from (0,0)=1 at 2 and (1,0)=2 at √5:  (1/4 + 2/5) / (1/4 + 1/5) = 13/9
//   (3,0)=8 from (1,0)=2 at 2 and (0,0)=1 at 3:   (2/4 + 1/9) / (1/4 + 1/9) = 22/13
TEST(Kriging, LeaveOneOutByHand) {
    const std::vector<Sample> samples = {{0, 0, 1}, {1, 0, 2}, {0, 2, 4}, {3, 0, 8}};
    const std::vector<double> errors = {1.4, 0.4, 13.0 / 9 - 4, 22.0 / 13 - 8};
    double me = 0, mae = 0, mse = 0;
    for (const double e : errors) {
        me += e / 4;
        mae += std::fabs(e) / 4;
        mse += e * e / 4;
    }
    const geo::CrossValidation cv = geo::Interpolator::idw(samples, 2).cross_validate();
    EXPECT_EQ(cv.n, 4);
    EXPECT_NEAR(cv.me, me, 1e-12);
    EXPECT_NEAR(cv.mae, mae, 1e-12);
    EXPECT_NEAR(cv.rmse, std::sqrt(mse), 1e-12);

    // Kriging leaves the sample out too: with a pure nugget model every other
    // sample weighs alike, so each prediction is the mean of the other three.
    const geo::Model nugget{ModelKind::spherical, 1, 1, 1e-3};
    const geo::CrossValidation ok = geo::Interpolator::kriging(samples, nugget).cross_validate();
    const std::vector<double> others = {14.0 / 3 - 1, 13.0 / 3 - 2, 11.0 / 3 - 4, 7.0 / 3 - 8};
    double ok_mae = 0;
    for (const double e : others) ok_mae += std::fabs(e) / 4;
    EXPECT_NEAR(ok.me, 0, 1e-12);  // Σ(mean of others − own) = 0
    EXPECT_NEAR(ok.mae, ok_mae, 1e-12);
}

TEST(Kriging, ThreadsGiveIdenticalResults) {
    const std::vector<Sample> samples = random_samples(500, 5, wavy);
    const geo::PredictionGrid grid{-20, 1020, 10.4, 101, 98};
    std::vector<unsigned char> inside(static_cast<size_t>(grid.cols * grid.rows), 1);
    for (size_t i = 0; i < inside.size(); i += 7) inside[i] = 0;
    const geo::Empirical classes = geo::empirical_variogram(samples, 1);
    for (const int threads : {2, 5}) {
        const geo::Empirical again = geo::empirical_variogram(samples, threads);
        ASSERT_EQ(again.lags.size(), classes.lags.size());
        for (size_t i = 0; i < classes.lags.size(); ++i) {
            EXPECT_EQ(again.lags[i].gamma, classes.lags[i].gamma);
            EXPECT_EQ(again.lags[i].dist, classes.lags[i].dist);
            EXPECT_EQ(again.lags[i].pairs, classes.lags[i].pairs);
        }
    }
    std::vector<geo::Interpolator> methods;
    methods.push_back(geo::Interpolator::kriging(samples, {ModelKind::spherical, 0.2, 6, 400}));
    methods.push_back(geo::Interpolator::idw(samples));
    for (const geo::Interpolator& method : methods) {
        std::vector<geo::Prediction> one(inside.size(), {-9999, 0, false});
        method.predict(grid, inside, one, 1);
        EXPECT_EQ(one[0].value, -9999);  // outside: left as it was
        EXPECT_NE(one[1].value, -9999);
        const geo::CrossValidation cv1 = method.cross_validate(1);
        for (const int threads : {2, 3, 8}) {
            std::vector<geo::Prediction> many(inside.size(), {-9999, 0, false});
            method.predict(grid, inside, many, threads);
            for (size_t i = 0; i < one.size(); ++i) {
                // Bit for bit, not just equal as numbers.
                ASSERT_EQ(bits(one[i].value), bits(many[i].value)) << i;
                ASSERT_EQ(bits(one[i].variance), bits(many[i].variance)) << i;
            }
            const geo::CrossValidation cv = method.cross_validate(threads);
            EXPECT_EQ(cv.rmse, cv1.rmse);
            EXPECT_EQ(cv.me, cv1.me);
        }
        // A cell's value does not depend on the cells predicted before it.
        const geo::Planar centre{grid.xmin + 40.5 * grid.cell, grid.ymax - 60.5 * grid.cell};
        EXPECT_EQ(method.predict(centre).value, one[60 * 101 + 40].value);
    }
}

TEST(Kriging, NoSystemToSolve) {
    // All values equal: that value everywhere.
    const std::vector<Sample> flat = {{0, 0, 5}, {100, 0, 5}, {0, 100, 5}};
    const geo::Prediction p =
        geo::Interpolator::kriging(flat, {ModelKind::spherical, 0, 1, 50}).predict({40, 40});
    EXPECT_EQ(p.value, 5);
    EXPECT_EQ(p.variance, 0);

    // A Gaussian model without nugget on pairs of samples a micrometre apart:
    // the system is singular; the neighbours' inverse distance weighting
    // stands in, flagged, and nothing is NaN.
    const std::vector<Sample> pairs = {{0, 0, 1}, {1e-6, 0, 2}, {500, 0, 3}, {500, 1e-6, 4}};
    const geo::Model smooth{ModelKind::gaussian, 0, 1, 1e6};
    const geo::Interpolator krige = geo::Interpolator::kriging(pairs, smooth);
    const geo::Prediction q = krige.predict({250, 10});
    EXPECT_TRUE(q.fallback);
    EXPECT_TRUE(std::isfinite(q.value));
    EXPECT_EQ(q.variance, 1);
    const geo::CrossValidation cv = krige.cross_validate();
    EXPECT_TRUE(std::isfinite(cv.rmse));
}

}  // namespace
