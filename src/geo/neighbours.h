// The nearest samples of a point: a k-d tree over the samples' projected
// points (nanoflann), searched by any number of threads at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "geo/samples.h"

namespace geo {

class NeighbourIndex {
  public:
    // The samples must outlive the index and stay where they are.
    explicit NeighbourIndex(std::span<const Sample> samples);
    ~NeighbourIndex();
    NeighbourIndex(NeighbourIndex&&) noexcept;
    NeighbourIndex& operator=(NeighbourIndex&&) noexcept;

    // The `k` samples nearest to (x, y), nearest first (on equal distances the
    // lower index first), their indices in `indices` and squared distances in
    // `squared` (room for k each); returns how many were found (fewer when
    // there are fewer samples).
    size_t nearest(double x, double y, size_t k, std::uint32_t* indices, double* squared) const;

  private:
    struct Tree;
    std::unique_ptr<Tree> tree_;
};

}  // namespace geo
