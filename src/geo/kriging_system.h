// The ordinary kriging system of one set of neighbours, factorised once and
// solved for any number of points: the samples' semivariances Γ with the
// Lagrange multiplier's row and column of ones,
//   Γλ + μ1 = γ₀,  1ᵀλ = 1,
// solved through its covariance form C = s·11ᵀ − Γ (s the sill, so C(0) = s
// and a point on a sample is that sample): Cλ = c₀ + μ1 with C positive
// definite for the three models, factorised by Cholesky (LLᵀ). Where that fails or
// is too ill-conditioned the bordered semivariance matrix is factorised by LU
// with partial pivoting; where that is singular too, the set is singular.
#pragma once

#include <Eigen/Dense>
#include <cstdint>
#include <span>

#include "geo/samples.h"
#include "geo/variogram.h"

namespace geo {

class KrigingSystem {
  public:
    // Room for up to k neighbours.
    explicit KrigingSystem(Eigen::Index k);

    // Factorises the system of the samples `set` (indices into `samples`);
    // false when it is singular.
    bool factorise(const Model& model, std::span<const Sample> samples,
                   std::span<const std::uint32_t> set);

    // The prediction and kriging variance at (x, y) from the set factorised;
    // false when the result is not finite.
    bool solve(double x, double y, double* value, double* variance);

  private:
    bool factorise_lu();

    const Model* model_ = nullptr;
    std::span<const Sample> samples_;
    std::span<const std::uint32_t> set_;
    Eigen::Index k_ = 0;
    double sill_ = 0;
    bool by_lu_ = false;
    Eigen::MatrixXd cov_;       // C's lower triangle, then its Cholesky factor L
    Eigen::VectorXd ones_;      // L⁻¹1
    Eigen::VectorXd values_;    // L⁻¹v (v the samples' values)
    double sum_z_ = 0;          // 1ᵀC⁻¹1
    double zv_ = 0;             // vᵀC⁻¹1
    Eigen::VectorXd c0_;        // the point's covariances, then L⁻¹c₀
    Eigen::MatrixXd bordered_;  // the semivariance system, for LU
    Eigen::PartialPivLU<Eigen::MatrixXd> lu_;
    Eigen::VectorXd rhs_;
    Eigen::VectorXd weights_;
};

}  // namespace geo
