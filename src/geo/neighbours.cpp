// Ties at equal distances are broken by the lower index, so the neighbours of
// a point never depend on how the tree was walked.
#define NANOFLANN_FIRST_MATCH
#include "geo/neighbours.h"

#include <nanoflann.hpp>

namespace geo {

namespace {

struct Cloud {
    std::span<const Sample> samples;
    size_t kdtree_get_point_count() const { return samples.size(); }
    double kdtree_get_pt(size_t i, size_t dim) const {
        return dim == 0 ? samples[i].x : samples[i].y;
    }
    template <class Box>
    bool kdtree_get_bbox(Box& /*box*/) const {
        return false;
    }
};

using KdTree = nanoflann::KDTreeSingleIndexAdaptor<nanoflann::L2_Simple_Adaptor<double, Cloud>,
                                                   Cloud, 2, std::uint32_t>;

}  // namespace

struct NeighbourIndex::Tree {
    Cloud cloud;
    KdTree tree;
    explicit Tree(std::span<const Sample> samples)
        : cloud{samples}, tree(2, cloud, nanoflann::KDTreeSingleIndexAdaptorParams(10)) {}
};

NeighbourIndex::NeighbourIndex(std::span<const Sample> samples)
    : tree_(std::make_unique<Tree>(samples)) {}
NeighbourIndex::~NeighbourIndex() = default;
NeighbourIndex::NeighbourIndex(NeighbourIndex&&) noexcept = default;
NeighbourIndex& NeighbourIndex::operator=(NeighbourIndex&&) noexcept = default;

size_t NeighbourIndex::nearest(double x, double y, size_t k, std::uint32_t* indices,
                               double* squared) const {
    if (k == 0 || tree_->cloud.samples.empty()) return 0;
    nanoflann::KNNResultSet<double, std::uint32_t> result(k);
    result.init(indices, squared);
    const double query[2] = {x, y};
    tree_->tree.findNeighbors(result, query, nanoflann::SearchParams());
    return result.size();
}

}  // namespace geo
