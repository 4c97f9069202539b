// The semivariogram of a nutrient map: Matheron's empirical estimator in 15
// lag classes, the spherical, exponential and Gaussian models, their fit by
// weighted least squares and a model given as text.
#pragma once

#include <cmath>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "geo/samples.h"

namespace geo {

enum class ModelKind { spherical, exponential, gaussian };

// A model with its nugget c0, partial sill c and range a:
//   spherical    γ(h) = c0 + c·(1.5·h/a − 0.5·(h/a)³) for h < a, c0 + c beyond
//   exponential  γ(h) = c0 + c·(1 − exp(−h/a))
//   Gaussian     γ(h) = c0 + c·(1 − exp(−(h/a)²))
// and γ(0) = 0 (the nugget is the jump just past zero).
struct Model {
    ModelKind kind = ModelKind::spherical;
    double nugget = 0;
    double psill = 0;
    double range = 0;
};

// "spherical", "exponential", "gaussian".
std::string_view model_name(ModelKind kind);
// The model's semivariance at a distance h ≥ 0 (inline: kriging evaluates
// it for every cell).
inline double semivariance(const Model& model, double h) {
    if (h <= 0) return 0;
    const double t = h / model.range;
    switch (model.kind) {
        case ModelKind::spherical:
            return model.nugget + model.psill * (t >= 1 ? 1 : 1.5 * t - 0.5 * t * t * t);
        case ModelKind::exponential:
            return model.nugget - model.psill * std::expm1(-t);
        case ModelKind::gaussian:
            return model.nugget - model.psill * std::expm1(-t * t);
    }
    return model.nugget + model.psill;
}

// A model written "sph:NUGGET,PSILL,RANGE" (also "exp:", "gau:"), with
// nugget ≥ 0, partial sill > 0 and range > 0; otherwise the reason in words.
std::variant<Model, std::string> parse_model(std::string_view text);

// One lag class of the empirical semivariogram: the mean distance of its
// pairs, Matheron's semivariance Σ(zi − zj)² / 2N and the number of pairs.
struct Lag {
    double dist = 0;
    double gamma = 0;
    long long pairs = 0;
};

inline constexpr int kLagClasses = 15;

// The cutoff (one third of the diagonal of the samples' bounding box) and the
// classes j = 1 … 15 of width cutoff / 15 holding the pairs at distances h
// with (j − 1)·w < h ≤ j·w, the first also h = 0; classes without pairs are
// left out. The samples are merged ones (merge_samples); the pairs are
// counted on `threads` threads, with the same result for any number.
struct Empirical {
    double cutoff = 0;
    std::vector<Lag> lags;
};
Empirical empirical_variogram(std::span<const Sample> samples, int threads = 1);

// The fixed weights N_j / γ̂_j² of the classes; a class whose semivariance
// is 0 is weighed as if it were 1e-12 of the largest one.
std::vector<double> lag_weights(std::span<const Lag> lags);
// The weighted sum of squares Σ N_j / γ̂_j² · (γ(h_j) − γ̂_j)² of a model
// over the classes (h_j their mean distances).
double wsse(const Model& model, std::span<const Lag> lags);

// The starting values of a fit: nugget = the first class's semivariance,
// partial sill = the sample variance (n − 1) less the nugget (at least a
// thousandth of the variance), range = cutoff / 3.
Model starting_model(ModelKind kind, const Empirical& empirical, double sample_variance);

// A model fitted to the classes by weighted least squares (Levenberg–
// Marquardt from the starting values, nugget ≥ 0, partial sill > 0,
// range > 0). When it does not converge the model is the starting one and
// `converged` is false; so also when the fitted model's practical range
// (spherical a, exponential 3a, Gaussian √3·a) is beyond ten cutoffs: the
// classes rise without a sill and the parameters only run away.
struct Fit {
    Model model;
    double wsse = 0;
    bool converged = true;
};
Fit fit_model(ModelKind kind, const Empirical& empirical, double sample_variance);

// The variogram a map is kriged with.
struct Variogram {
    Empirical empirical;
    Model model;
    double wsse = 0;
    bool given = false;     // the model was given rather than fitted
    bool converged = true;  // false: the fit did not converge (see note)
    std::string note;       // what the user is told about the fit, or empty
};

// The variogram of merged samples: the empirical one and either the given
// model or the best fit of the three models (the least wsse; on equal wsse
// spherical before exponential before Gaussian). With all values equal (or
// fewer than two samples) there is no variogram and the reason is given
// ("数值全部相同").
struct VariogramResult {
    std::optional<Variogram> variogram;
    std::string reason;
};
VariogramResult make_variogram(std::span<const Sample> samples,
                               const std::optional<Model>& given = std::nullopt, int threads = 1);

// The sample variance with the divisor n − 1; 0 for fewer than two samples.
double sample_variance(std::span<const Sample> samples);

inline constexpr std::string_view kAllEqualReason = "数值全部相同";
inline constexpr std::string_view kNotConvergedNote = "变异函数拟合未收敛，采用最佳初始模型";

}  // namespace geo
