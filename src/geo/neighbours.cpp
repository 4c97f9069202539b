#include "geo/neighbours.h"

#include <algorithm>
#include <cmath>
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

// The samples within a squared radius, straight into a vector of indices.
class Within {
  public:
    Within(double squared, std::vector<std::uint32_t>& out) : squared_(squared), out_(out) {}
    void init() {}
    size_t size() const { return out_.size(); }
    bool full() const { return true; }
    double worstDist() const { return squared_; }
    bool addPoint(double squared, std::uint32_t index) {
        if (squared < squared_) out_.push_back(index);
        return true;
    }

  private:
    double squared_;
    std::vector<std::uint32_t>& out_;
};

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

std::span<const Sample> NeighbourIndex::samples() const {
    return tree_->cloud.samples;
}

size_t NeighbourIndex::nearest(double x, double y, size_t k, std::uint32_t* indices,
                               double* squared) const {
    if (k == 0 || tree_->cloud.samples.empty()) return 0;
    nanoflann::KNNResultSet<double, std::uint32_t> result(k);
    result.init(indices, squared);
    const double query[2] = {x, y};
    tree_->tree.findNeighbors(result, query, nanoflann::SearchParams());
    return result.size();
}

void NeighbourIndex::within(double x, double y, double squared,
                            std::vector<std::uint32_t>& out) const {
    if (tree_->cloud.samples.empty()) return;
    Within result(squared, out);
    const double query[2] = {x, y};
    tree_->tree.findNeighbors(result, query, nanoflann::SearchParams());
}

void Candidates::gather(const NeighbourIndex& index, double x, double y, double reach, size_t k) {
    const std::span<const Sample> samples = index.samples();
    x0_ = x;
    y0_ = y;
    // The coordinates' own rounding (northings of millions of metres) and
    // more: a candidate too many costs nothing, one too few would change the
    // neighbours.
    slack_ = 1e-11 * (std::fabs(x) + std::fabs(y)) + 1e-9;
    // One more than k: for a point alone (reach 0) whose k-th and (k + 1)-th
    // nearest are at different distances the tree's k + 1 are all the
    // candidates there are; otherwise the samples within reach.
    found_.resize(k + 1);
    squared_.resize(k + 1);
    const size_t got = k == 0 ? 0 : index.nearest(x, y, k + 1, found_.data(), squared_.data());
    order_.clear();
    if (k == 0 || got < k || (reach == 0 && (got == k || squared_[k] > squared_[k - 1]))) {
        for (size_t i = 0; i < got; ++i) order_.emplace_back(squared_[i], found_[i]);
    } else {
        const double radius = (std::sqrt(squared_[k - 1]) + 2 * reach) * (1 + 1e-9) + slack_;
        index_.clear();
        index.within(x, y, radius * radius, index_);
        for (const std::uint32_t i : index_) {
            const double dx = samples[i].x - x;
            const double dy = samples[i].y - y;
            order_.emplace_back(dx * dx + dy * dy, i);
        }
    }
    std::sort(order_.begin(), order_.end());
    const size_t m = order_.size();
    index_.resize(m);
    x_.resize(m);
    y_.resize(m);
    from_centre_.resize(m);
    for (size_t i = 0; i < m; ++i) {
        index_[i] = order_[i].second;
        x_[i] = samples[index_[i]].x;
        y_[i] = samples[index_[i]].y;
        from_centre_[i] = std::sqrt(order_[i].first);
    }
}

size_t Candidates::nearest(double x, double y, size_t k, std::int64_t left_out,
                           std::uint32_t* indices, double* squared, std::uint32_t* places) const {
    if (k == 0) return 0;
    // A candidate at a distance D from the centre is at least D − ρ from the
    // point (ρ the point's distance from the centre): once that is beyond the
    // k-th found, so are all the candidates after it.
    const double rho = std::hypot(x - x0_, y - y0_);
    double beyond = 0;
    size_t count = 0;
    for (size_t i = 0; i < index_.size(); ++i) {
        if (count == k && from_centre_[i] > beyond) break;
        const std::uint32_t id = index_[i];
        if (static_cast<std::int64_t>(id) == left_out) continue;
        const double dx = x_[i] - x;
        const double dy = y_[i] - y;
        const double d2 = dx * dx + dy * dy;
        if (count == k && !(d2 < squared[k - 1] || (d2 == squared[k - 1] && id < indices[k - 1]))) {
            continue;
        }
        // Insertion in (squared distance, index) order.
        size_t at = count < k ? count++ : k - 1;
        while (at > 0 &&
               (squared[at - 1] > d2 || (squared[at - 1] == d2 && indices[at - 1] > id))) {
            squared[at] = squared[at - 1];
            indices[at] = indices[at - 1];
            if (places != nullptr) places[at] = places[at - 1];
            --at;
        }
        squared[at] = d2;
        indices[at] = id;
        if (places != nullptr) places[at] = static_cast<std::uint32_t>(i);
        if (count == k) beyond = std::sqrt(squared[k - 1]) * (1 + 1e-9) + slack_ + rho;
    }
    return count;
}

}  // namespace geo
