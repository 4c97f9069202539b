#include "geo/kriging_system.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace geo {

namespace {

double distance(const Sample& a, double x, double y) {
    return std::sqrt((a.x - x) * (a.x - x) + (a.y - y) * (a.y - y));
}

// Cholesky pivots (squared) smaller than this share of the sill: too ill-conditioned
// for the covariance form; LU on the semivariances decides.
constexpr double kCholeskyFloor = 1e-10;
constexpr double kSingularRcond = 1e-15;

// L⁻¹b in place, L lower triangular in the first k rows and columns of `l`
// (column-major): written out, because for the few neighbours of a kriging
// system the general solver's blocking costs more than the arithmetic.
void forward(const Eigen::MatrixXd& l, Eigen::Index k, double* b) {
    const double* column = l.data();
    const Eigen::Index stride = l.outerStride();
    for (Eigen::Index j = 0; j < k; ++j, column += stride) {
        const double w = b[j] / column[j];
        b[j] = w;
        for (Eigen::Index i = j + 1; i < k; ++i) b[i] -= column[i] * w;
    }
}

// L⁻ᵀb in place, as above.
void backward(const Eigen::MatrixXd& l, Eigen::Index k, double* b) {
    const Eigen::Index stride = l.outerStride();
    for (Eigen::Index j = k - 1; j >= 0; --j) {
        const double* column = l.data() + j * stride;
        double sum = b[j];
        for (Eigen::Index i = j + 1; i < k; ++i) sum -= column[i] * b[i];
        b[j] = sum / column[j];
    }
}

}  // namespace

KrigingSystem::KrigingSystem(Eigen::Index k)
    : cov_(k, k),
      llt_(k),
      z_(k),
      u_(k),
      c0_(k),
      bordered_(k + 1, k + 1),
      lu_(k + 1),
      rhs_(k + 1),
      weights_(k + 1) {}

bool KrigingSystem::factorise(const Model& model, std::span<const Sample> samples,
                              std::span<const std::uint32_t> set) {
    model_ = &model;
    samples_ = samples;
    set_ = set;
    sill_ = model.nugget + model.psill;
    const auto k = static_cast<Eigen::Index>(set.size());
    if (k != k_) {
        k_ = k;
        cov_.resize(k, k);
        z_.resize(k);
        u_.resize(k);
        c0_.resize(k);
    }
    // C's lower triangle (all that the Cholesky factorisation reads).
    for (Eigen::Index j = 0; j < k; ++j) {
        const Sample& b = samples[set[static_cast<size_t>(j)]];
        cov_(j, j) = sill_;
        for (Eigen::Index i = j + 1; i < k; ++i) {
            const Sample& a = samples[set[static_cast<size_t>(i)]];
            cov_(i, j) = sill_ - semivariance(model, distance(a, b.x, b.y));
        }
    }
    llt_.compute(cov_);
    by_lu_ = llt_.info() != Eigen::Success || !(llt_.matrixLLT().diagonal().minCoeff() >
                                                std::sqrt(kCholeskyFloor) * std::sqrt(sill_));
    if (by_lu_) return factorise_lu();
    const Eigen::MatrixXd& l = llt_.matrixLLT();
    z_.setOnes();
    forward(l, k, z_.data());
    backward(l, k, z_.data());
    for (Eigen::Index i = 0; i < k; ++i) u_[i] = samples[set[static_cast<size_t>(i)]].value;
    forward(l, k, u_.data());
    backward(l, k, u_.data());
    sum_z_ = z_.sum();
    zv_ = 0;
    for (Eigen::Index i = 0; i < k; ++i) zv_ += z_[i] * samples[set[static_cast<size_t>(i)]].value;
    return std::isfinite(sum_z_) && sum_z_ > 0 && std::isfinite(zv_);
}

bool KrigingSystem::factorise_lu() {
    const Eigen::Index k = k_;
    if (bordered_.rows() != k + 1) {
        bordered_.resize(k + 1, k + 1);
        lu_ = Eigen::PartialPivLU<Eigen::MatrixXd>(k + 1);
        rhs_.resize(k + 1);
        weights_.resize(k + 1);
    }
    for (Eigen::Index i = 0; i < k; ++i) {
        const Sample& a = samples_[set_[static_cast<size_t>(i)]];
        bordered_(i, i) = 0;
        for (Eigen::Index j = i + 1; j < k; ++j) {
            const Sample& b = samples_[set_[static_cast<size_t>(j)]];
            const double g = semivariance(*model_, distance(a, b.x, b.y));
            bordered_(i, j) = g;
            bordered_(j, i) = g;
        }
        bordered_(i, k) = 1;
        bordered_(k, i) = 1;
    }
    bordered_(k, k) = 0;
    lu_.compute(bordered_);
    return lu_.rcond() > kSingularRcond;
}

bool KrigingSystem::solve(double x, double y, double* value, double* variance) {
    const Eigen::Index k = k_;
    if (by_lu_) {
        for (Eigen::Index i = 0; i < k; ++i) {
            rhs_[i] = semivariance(*model_, distance(samples_[set_[static_cast<size_t>(i)]], x, y));
        }
        rhs_[k] = 1;
        weights_.noalias() = lu_.solve(rhs_);
        double v = 0;
        double var = weights_[k];
        for (Eigen::Index i = 0; i < k; ++i) {
            v += weights_[i] * samples_[set_[static_cast<size_t>(i)]].value;
            var += weights_[i] * rhs_[i];
        }
        *value = v;
        *variance = var;
        return std::isfinite(v) && std::isfinite(var);
    }
    // λ = C⁻¹c₀ + μ·C⁻¹1 with μ = (1 − 1ᵀC⁻¹c₀) / 1ᵀC⁻¹1; the prediction
    // λᵀv = c₀ᵀC⁻¹v + μ·vᵀC⁻¹1 and the variance λᵀγ₀ + μ = s − λᵀc₀ + μ
    // = s − c₀ᵀC⁻¹c₀ − μ·1ᵀC⁻¹c₀ + μ.
    double c0u = 0;
    double c0z = 0;
    for (Eigen::Index i = 0; i < k; ++i) {
        const double c =
            sill_ - semivariance(*model_, distance(samples_[set_[static_cast<size_t>(i)]], x, y));
        c0_[i] = c;
        c0u += c * u_[i];
        c0z += c * z_[i];
    }
    forward(llt_.matrixLLT(), k, c0_.data());
    const double quad = c0_.squaredNorm();
    const double mu = (1 - c0z) / sum_z_;
    *value = c0u + mu * zv_;
    *variance = sill_ - quad - mu * c0z + mu;
    return std::isfinite(*value) && std::isfinite(*variance);
}

}  // namespace geo
