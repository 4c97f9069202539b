// The samples of a nutrient map merged at one point, the empirical
// semivariogram's lag classes, the models, a model given as text and the fit.
#include <gtest/gtest.h>

#include <Eigen/Dense>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include "geo/samples.h"
#include "geo/variogram.h"

namespace {

using geo::ModelKind;

TEST(Variogram, ModelValuesAtDistances) {
    struct Case {
        ModelKind kind;
        double nugget, psill, range, h, gamma;
    };
    const std::vector<Case> cases = {
        {ModelKind::spherical, 1, 4, 80, 0, 0},  // γ(0) = 0 whatever the nugget
        {ModelKind::spherical, 1, 4, 80, 1e-12, 1},
        {ModelKind::spherical, 1, 4, 80, 40, 3.75},  // 1 + 4·(0.75 − 0.0625)
        {ModelKind::spherical, 1, 4, 80, 80, 5},
        {ModelKind::spherical, 1, 4, 80, 200, 5},
        {ModelKind::exponential, 0, 2, 10, 10, 1.2642411176571153},  // 2·(1 − e⁻¹)
        {ModelKind::exponential, 0, 2, 10, 30, 1.900425863264272},   // 2·(1 − e⁻³)
        {ModelKind::gaussian, 0.5, 1, 10, 5, 0.7211992169285951},    // 0.5 + 1 − e^−¼
        {ModelKind::gaussian, 0.5, 1, 10, 10, 1.1321205588285577},   // 0.5 + 1 − e⁻¹
    };
    for (const Case& c : cases) {
        const geo::Model m{c.kind, c.nugget, c.psill, c.range};
        EXPECT_NEAR(geo::semivariance(m, c.h), c.gamma, 1e-12)
            << geo::model_name(c.kind) << " at " << c.h;
    }
}

TEST(Variogram, ModelsGivenAsText) {
    struct Case {
        std::string text;
        bool read;
        ModelKind kind = ModelKind::spherical;
        double nugget = 0, psill = 0, range = 0;
    };
    const std::vector<Case> cases = {
        {"sph:0.5,12,3000", true, ModelKind::spherical, 0.5, 12, 3000},
        {"exp:0,1e2,250.5", true, ModelKind::exponential, 0, 100, 250.5},
        {"gau: 1 , 2 , 3", true, ModelKind::gaussian, 1, 2, 3},
        {"lin:1,2,3", false},
        {"sph1,2,3", false},
        {"sph:1,2", false},
        {"sph:1,2,3,4", false},
        {"sph:1,x,3", false},
        {"sph:-1,2,3", false},
        {"sph:1,0,3", false},
        {"exp:1,2,0", false},
        {"gau:1,2,nan", false},
    };
    for (const Case& c : cases) {
        const auto parsed = geo::parse_model(c.text);
        ASSERT_EQ(std::holds_alternative<geo::Model>(parsed), c.read) << c.text;
        if (!c.read) {
            EXPECT_FALSE(std::get<std::string>(parsed).empty()) << c.text;
            continue;
        }
        const auto& m = std::get<geo::Model>(parsed);
        EXPECT_EQ(m.kind, c.kind) << c.text;
        EXPECT_EQ(m.nugget, c.nugget) << c.text;
        EXPECT_EQ(m.psill, c.psill) << c.text;
        EXPECT_EQ(m.range, c.range) << c.text;
    }
}

// Six places, one sampled twice; the box 270 m × 360 m has the diagonal 450 m,
// so the cutoff is 150 m and the classes 10 m wide.
TEST(Variogram, LagClassesCountedByHand) {
    const std::vector<geo::Sample> raw = {
        {0, 0, 1}, {10, 0, 2}, {20, 0, 4}, {45, 0, 6}, {0, 150, 3}, {270, 360, 10}, {45, 0, 8},
    };
    const std::vector<geo::Sample> samples = geo::merge_samples(raw);
    ASSERT_EQ(samples.size(), 6U);
    EXPECT_EQ(samples[3].value, 7);  // the mean of 6 and 8

    const geo::Empirical e = geo::empirical_variogram(samples);
    EXPECT_EQ(e.cutoff, 150);
    struct Class {
        double dist, gamma;
        long long pairs;
    };
    // (0,10]: 0–10 and 10–20 (on the bound, not in the next class);
    // (10,20]: 0–20; (20,30]: 20–45; (30,40]: 10–45; (40,50]: 0–45;
    // (140,150]: 0–(0,150) exactly at the cutoff. 10–(0,150) is 150.3 m away.
    const std::vector<Class> expected = {
        {10, (1.0 + 4.0) / 4, 2}, {20, 9.0 / 2, 1},  {25, 9.0 / 2, 1},
        {35, 25.0 / 2, 1},        {45, 36.0 / 2, 1}, {150, 4.0 / 2, 1},
    };
    ASSERT_EQ(e.lags.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_DOUBLE_EQ(e.lags[i].dist, expected[i].dist) << i;
        EXPECT_DOUBLE_EQ(e.lags[i].gamma, expected[i].gamma) << i;
        EXPECT_EQ(e.lags[i].pairs, expected[i].pairs) << i;
    }
}

// Classes lying exactly on a model, with the weights N_j / γ̂_j² of their
// pairs, also models whose sill lies beyond the cutoff; the fit starts elsewhere (nugget = the
// first class, range = cutoff / 3) and finds the model again.
TEST(Variogram, FitRecoversTheModelOfItsClasses) {
    const std::vector<geo::Model> truths = {
        {ModelKind::spherical, 2, 10, 900},
        {ModelKind::exponential, 1, 6, 300},
        {ModelKind::gaussian, 0.5, 8, 700},
        // Sills reached beyond the cutoff, within ten cutoffs: still fits.
        {ModelKind::spherical, 1, 20, 6000},
        {ModelKind::exponential, 0.5, 9, 4000},
    };
    for (const geo::Model& truth : truths) {
        geo::Empirical e;
        e.cutoff = 2400;
        for (int j = 1; j <= geo::kLagClasses; ++j) {
            const double h = (j - 0.4) * e.cutoff / geo::kLagClasses;
            e.lags.push_back({h, geo::semivariance(truth, h), 40 + 13LL * j});
        }
        const geo::Fit fit = geo::fit_model(truth.kind, e, 12.0);
        EXPECT_TRUE(fit.converged) << geo::model_name(truth.kind);
        EXPECT_NEAR(fit.model.nugget, truth.nugget, 1e-5 * truth.psill);
        EXPECT_NEAR(fit.model.psill, truth.psill, 1e-5 * truth.psill);
        EXPECT_NEAR(fit.model.range, truth.range, 1e-5 * truth.range);
        EXPECT_LT(fit.wsse, 1e-12);
    }
}

// Gaussian fields simulated with a known spherical covariance (500 random
// places in 1 km², the covariance's Cholesky factor times white noise): the
// fit from the field's classes fits them at least as well as the true model
// and lands near it (one realisation each: within 30 % on sill and range).
TEST(Variogram, FitFindsTheModelOfASimulatedField) {
    const geo::Model truth{ModelKind::spherical, 1, 4, 300};
    const double sill = truth.nugget + truth.psill;
    for (const unsigned seed : {1U, 2U, 3U, 4U}) {
        std::mt19937 rng(seed);
        std::uniform_real_distribution<double> place(0, 1000);
        std::normal_distribution<double> white(0, 1);
        const int n = 500;
        std::vector<geo::Sample> samples(n);
        for (geo::Sample& s : samples) {
            s.x = place(rng);
            s.y = place(rng);
        }
        Eigen::MatrixXd cov(n, n);
        for (int i = 0; i < n; ++i) {
            for (int j = 0; j < n; ++j) {
                const double h =
                    std::hypot(samples[i].x - samples[j].x, samples[i].y - samples[j].y);
                cov(i, j) = sill - geo::semivariance(truth, h);
            }
        }
        Eigen::VectorXd noise(n);
        for (int i = 0; i < n; ++i) noise[i] = white(rng);
        const Eigen::VectorXd field = Eigen::LLT<Eigen::MatrixXd>(cov).matrixL() * noise;
        for (int i = 0; i < n; ++i) samples[i].value = 20 + field[i];

        const geo::Empirical e = geo::empirical_variogram(samples);
        const geo::Fit fit = geo::fit_model(ModelKind::spherical, e, geo::sample_variance(samples));
        EXPECT_TRUE(fit.converged) << seed;
        EXPECT_LE(fit.wsse, geo::wsse(truth, e.lags)) << seed;
        EXPECT_NEAR(fit.model.nugget + fit.model.psill, sill, 0.3 * sill) << seed;
        EXPECT_NEAR(fit.model.range, truth.range, 0.3 * truth.range) << seed;
        EXPECT_NEAR(fit.model.nugget, truth.nugget, 0.4) << seed;

        // The variogram of the map is the best of the three fits; a model
        // given instead is taken as it is, with its wsse on the same classes.
        double least = fit.wsse;
        for (const ModelKind kind : {ModelKind::exponential, ModelKind::gaussian}) {
            least = std::min(least, geo::fit_model(kind, e, geo::sample_variance(samples)).wsse);
        }
        const geo::VariogramResult best = geo::make_variogram(samples);
        ASSERT_TRUE(best.variogram.has_value());
        EXPECT_EQ(best.variogram->wsse, least);
        EXPECT_FALSE(best.variogram->given);
        const geo::VariogramResult given = geo::make_variogram(samples, truth);
        ASSERT_TRUE(given.variogram.has_value());
        EXPECT_TRUE(given.variogram->given);
        EXPECT_EQ(given.variogram->model.range, truth.range);
        EXPECT_EQ(given.variogram->wsse, geo::wsse(truth, e.lags));
    }
}

// Classes without spatial structure (the same semivariance at every lag):
// a pure nugget effect, reached with the partial sill or the range at its
// floor, both still above 0.
TEST(Variogram, FlatClassesFitAPureNugget) {
    geo::Empirical e;
    e.cutoff = 1500;
    for (int j = 1; j <= geo::kLagClasses; ++j) e.lags.push_back({j * 100.0 - 50, 3, 80});
    for (const ModelKind kind :
         {ModelKind::spherical, ModelKind::exponential, ModelKind::gaussian}) {
        const geo::Fit fit = geo::fit_model(kind, e, 3.2);
        EXPECT_TRUE(fit.converged) << geo::model_name(kind);
        EXPECT_GT(fit.model.psill, 0);
        EXPECT_GT(fit.model.range, 0);
        for (const geo::Lag& lag : e.lags) {
            EXPECT_NEAR(geo::semivariance(fit.model, lag.dist), 3, 1e-3) << geo::model_name(kind);
        }
    }
}

// A field with a clear trend has a variogram that grows without a sill: the
// fits' ranges run away (the Gaussian's towards a parabola with a range of
// 10⁹ m and a sill of 10¹¹), and each model's starting model is kept; on a
// plane plus noise the map's variogram is the best starting model, told so.
TEST(Variogram, FitThatDoesNotConvergeKeepsTheStartingModel) {
    geo::Empirical e;
    e.cutoff = 1500;
    for (int j = 1; j <= geo::kLagClasses; ++j) {
        const double h = j * 100.0 - 50;
        e.lags.push_back({h, 0.01 * h * h, 100});
    }
    for (const ModelKind kind :
         {ModelKind::spherical, ModelKind::exponential, ModelKind::gaussian}) {
        const geo::Fit fit = geo::fit_model(kind, e, 3000);
        const geo::Model start = geo::starting_model(kind, e, 3000);
        EXPECT_FALSE(fit.converged) << geo::model_name(kind);
        EXPECT_EQ(fit.model.range, start.range) << geo::model_name(kind);
        EXPECT_EQ(fit.model.psill, start.psill) << geo::model_name(kind);
        EXPECT_EQ(fit.wsse, geo::wsse(start, e.lags)) << geo::model_name(kind);
    }

    std::mt19937 rng(23);
    std::uniform_real_distribution<double> place(0, 20000);
    std::normal_distribution<double> noise(0, 1);
    std::vector<geo::Sample> plane(600);
    for (geo::Sample& s : plane) {
        s.x = place(rng);
        s.y = place(rng);
        s.value = 10 + 0.001 * s.x + 0.0005 * s.y + noise(rng);
    }
    const geo::VariogramResult r = geo::make_variogram(plane);
    ASSERT_TRUE(r.variogram.has_value());
    EXPECT_FALSE(r.variogram->converged);
    EXPECT_EQ(r.variogram->note, geo::kNotConvergedNote);
    const geo::Model start = geo::starting_model(r.variogram->model.kind, r.variogram->empirical,
                                                 geo::sample_variance(plane));
    EXPECT_EQ(r.variogram->model.range, start.range);
    EXPECT_EQ(r.variogram->model.psill, start.psill);
}

TEST(Variogram, AllValuesEqualHaveNoVariogram) {
    const std::vector<geo::Sample> samples = {{0, 0, 5}, {100, 0, 5}, {0, 100, 5}, {70, 70, 5}};
    const geo::VariogramResult r = geo::make_variogram(samples);
    EXPECT_FALSE(r.variogram.has_value());
    EXPECT_EQ(r.reason, "数值全部相同");
}

}  // namespace
