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

// The Cholesky factor L of the k × k matrix in the lower triangle of `l`
// (column-major), in place, column by column from the left; false when a
// pivot is not positive. Written out, as the solve below: for the few
// neighbours of a kriging system the general routines' blocking and copies
// cost more than the arithmetic.
bool cholesky(Eigen::MatrixXd& l, Eigen::Index k) {
    const Eigen::Index stride = l.outerStride();
    double* data = l.data();
    for (Eigen::Index j = 0; j < k; ++j) {
        double* column = data + j * stride;
        for (Eigen::Index p = 0; p < j; ++p) {
            const double* left = data + p * stride;
            const double ljp = left[j];
            for (Eigen::Index i = j; i < k; ++i) column[i] -= left[i] * ljp;
        }
        if (!(column[j] > 0)) return false;
        const double pivot = std::sqrt(column[j]);
        column[j] = pivot;
        for (Eigen::Index i = j + 1; i < k; ++i) column[i] /= pivot;
    }
    return true;
}

// L⁻¹b in place, L lower triangular in the first k rows and columns of `l`.
void forward(const Eigen::MatrixXd& l, Eigen::Index k, double* b) {
    const double* column = l.data();
    const Eigen::Index stride = l.outerStride();
    for (Eigen::Index j = 0; j < k; ++j, column += stride) {
        const double w = b[j] / column[j];
        b[j] = w;
        for (Eigen::Index i = j + 1; i < k; ++i) b[i] -= column[i] * w;
    }
}

}  // namespace

KrigingSystem::KrigingSystem(Eigen::Index k) : cov_(k, k), ones_(k), values_(k), c0_(k) {}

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
        ones_.resize(k);
        values_.resize(k);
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
    // Cholesky on C; the prediction and variance then need only L⁻¹1, L⁻¹v
    // and, at each point, L⁻¹c₀.
    by_lu_ = !cholesky(cov_, k) ||
             !(cov_.diagonal().minCoeff() > std::sqrt(kCholeskyFloor) * std::sqrt(sill_));
    if (by_lu_) return factorise_lu();
    ones_.setOnes();
    forward(cov_, k, ones_.data());
    for (Eigen::Index i = 0; i < k; ++i) values_[i] = samples[set[static_cast<size_t>(i)]].value;
    forward(cov_, k, values_.data());
    sum_z_ = ones_.squaredNorm();
    zv_ = ones_.dot(values_);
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
    // = s − c₀ᵀC⁻¹c₀ − μ·1ᵀC⁻¹c₀ + μ, each product of C⁻¹ = L⁻ᵀL⁻¹ taken
    // as one of L⁻¹c₀, L⁻¹1 and L⁻¹v.
    for (Eigen::Index i = 0; i < k; ++i) {
        c0_[i] =
            sill_ - semivariance(*model_, distance(samples_[set_[static_cast<size_t>(i)]], x, y));
    }
    forward(cov_, k, c0_.data());
    double quad = 0;
    double c0z = 0;
    double c0u = 0;
    for (Eigen::Index i = 0; i < k; ++i) {
        quad += c0_[i] * c0_[i];
        c0z += c0_[i] * ones_[i];
        c0u += c0_[i] * values_[i];
    }
    const double mu = (1 - c0z) / sum_z_;
    *value = c0u + mu * zv_;
    *variance = sill_ - quad - mu * c0z + mu;
    return std::isfinite(*value) && std::isfinite(*variance);
}

}  // namespace geo
