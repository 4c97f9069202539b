// The nearest samples of a point: a k-d tree over the samples' projected
// points (nanoflann), searched by any number of threads at once, and the
// nearest of many points close together found among candidates gathered once
// for all of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "geo/samples.h"

namespace geo {

class NeighbourIndex {
  public:
    // The samples must outlive the index and stay where they are.
    explicit NeighbourIndex(std::span<const Sample> samples);
    ~NeighbourIndex();
    NeighbourIndex(NeighbourIndex&&) noexcept;
    NeighbourIndex& operator=(NeighbourIndex&&) noexcept;

    std::span<const Sample> samples() const;

    // The `k` samples nearest to (x, y), nearest first, their indices in
    // `indices` and squared distances in `squared` (room for k each); returns
    // how many were found (fewer when there are fewer samples). Which of
    // several samples at the k-th distance is found depends on the tree:
    // Candidates decides such ties.
    size_t nearest(double x, double y, size_t k, std::uint32_t* indices, double* squared) const;

    // Every sample whose squared distance from (x, y) is below `squared`,
    // appended to `out` in no particular order.
    void within(double x, double y, double squared, std::vector<std::uint32_t>& out) const;

  private:
    struct Tree;
    std::unique_ptr<Tree> tree_;
};

// The samples that can be among the k nearest of any point within `reach` of
// a centre q: with r the distance of q's k-th nearest sample, a point p at
// most `reach` from q has its k-th nearest within r + reach of p, so all its k
// nearest lie within r + 2·reach of q. Gathered once for a block of grid cells
// (or for one point, reach 0), each point's nearest are then picked from a few
// dozen candidates instead of searched in the tree.
class Candidates {
  public:
    void gather(const NeighbourIndex& index, double x, double y, double reach, size_t k);

    // The k nearest samples of (x, y) within `reach` of the centre gathered
    // around, leaving out the sample `left_out` (or none: −1; gathered then
    // with k + 1), ordered by squared distance and on equal distances by
    // index: the same samples in the same order however they were gathered.
    // Indices in `indices`, squared distances in `squared` (room for k each)
    // and, unless null, the candidates' places in `places` (below size());
    // returns how many (fewer when there are fewer samples).
    size_t nearest(double x, double y, size_t k, std::int64_t left_out, std::uint32_t* indices,
                   double* squared, std::uint32_t* places = nullptr) const;

    size_t size() const { return index_.size(); }

  private:
    double x0_ = 0;
    double y0_ = 0;
    double slack_ = 0;  // metres, far above the rounding of a distance
    std::vector<std::uint32_t> found_;
    std::vector<double> squared_;
    // The candidates by their distance from the centre, nearest first.
    std::vector<std::uint32_t> index_;
    std::vector<double> x_;
    std::vector<double> y_;
    std::vector<double> from_centre_;
    std::vector<std::pair<double, std::uint32_t>> order_;
};

}  // namespace geo
