#include "geo/kriging.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

#include "geo/kriging_system.h"
#include "geo/neighbours.h"

namespace geo {

struct Interpolator::Impl {
    std::vector<Sample> samples;
    Method method = Method::kriging;
    Model model;
    int nmax = kKrigingNeighbours;
    bool constant = false;
    NeighbourIndex index;

    Impl(std::vector<Sample> s, Method m, const Model& mo, int n)
        : samples(std::move(s)),
          method(m),
          model(mo),
          nmax(n),
          constant(all_values_equal(samples)),
          index(samples) {}
};

namespace {

// The factorised systems of the neighbour sets met, found again by their set
// in a table of kEntries places (the place by the set's hash, a newer set in
// its place replacing the older): the cells of a block share their sets with
// the cells before them in the row and with those above them, and the blocks
// with the blocks beside and above them. The system depends only on the set,
// so a prediction does not depend on which cells were predicted before it.
class Systems {
  public:
    struct Entry {
        std::vector<std::uint32_t> set;
        std::uint64_t hash = 0;
        KrigingSystem system;
        bool solvable = false;
        explicit Entry(Eigen::Index k) : system(k) {}
    };

    Systems(const Interpolator::Impl& impl, size_t k) : impl_(impl), k_(k), entries_(kEntries) {}

    // The system of `set` (sorted), factorised when it is not kept.
    Entry& find(const std::vector<std::uint32_t>& set) {
        const std::uint64_t hash = hash_of(set);
        std::unique_ptr<Entry>& place = entries_[hash & (kEntries - 1)];
        if (place && place->hash == hash && place->set == set) return *place;
        if (!place) place = std::make_unique<Entry>(static_cast<Eigen::Index>(k_));
        Entry& e = *place;
        e.set = set;
        e.hash = hash;
        e.solvable = e.system.factorise(impl_.model, impl_.samples, e.set);
        return e;
    }

  private:
    // A county's sets are met in a block and the blocks around it; a larger
    // table hardly finds more again (10,000 samples on 1,000 × 1,000 cells
    // have about 200,000 sets; 256 places factorise 240,000 times).
    static constexpr size_t kEntries = 256;

    static std::uint64_t hash_of(const std::vector<std::uint32_t>& set) {
        std::uint64_t h = 1469598103934665603ULL;
        for (const std::uint32_t i : set) h = (h ^ i) * 1099511628211ULL;
        return h ^ (h >> 29);
    }

    const Interpolator::Impl& impl_;
    size_t k_;
    std::vector<std::unique_ptr<Entry>> entries_;
};

// What one thread keeps from point to point: the candidate neighbours of the
// block of points at hand, the neighbours found, and the systems of the last
// neighbour sets.
class Workspace {
  public:
    explicit Workspace(const Interpolator::Impl& impl)
        : impl_(impl),
          found_(std::min<size_t>(impl.nmax, impl.samples.size())),
          distances_(found_.size()),
          places_(found_.size()),
          systems_(impl, found_.size()) {
        set_.reserve(found_.size());
    }

    // The candidates of the points within `reach` of (x, y), for predictions
    // that leave one sample out or none.
    void gather(double x, double y, double reach, bool leave_one_out) {
        candidates_.gather(impl_.index, x, y, reach, found_.size() + (leave_one_out ? 1 : 0));
        mask_.assign((candidates_.size() + 63) / 64, 0);
        current_ = nullptr;
    }

    // The prediction at (x, y), within the reach of the last gathering;
    // `left_out` is a sample not to use (or −1).
    Prediction predict(double x, double y, std::int64_t left_out) {
        const std::vector<Sample>& samples = impl_.samples;
        const size_t wanted =
            std::min<size_t>(found_.size(), samples.size() - (left_out >= 0 ? 1 : 0));
        if (wanted == 0) return {};
        const size_t got = candidates_.nearest(x, y, wanted, left_out, found_.data(),
                                               distances_.data(), places_.data());
        if (impl_.constant) return {samples[found_[0]].value, 0, false};
        // The nearest first: a point on a sample takes its value.
        if (distances_[0] == 0) return {samples[found_[0]].value, 0, false};
        if (impl_.method == Method::idw) {
            return {idw(std::span(found_.data(), got), x, y), 0, false};
        }
        return krige(got, x, y);
    }

    size_t candidates() const { return candidates_.size(); }
    size_t neighbours() const { return found_.size(); }

    // One point by itself.
    Prediction predict_alone(double x, double y, std::int64_t left_out) {
        gather(x, y, 0, left_out >= 0);
        return predict(x, y, left_out);
    }

  private:
    double idw(std::span<const std::uint32_t> set, double x, double y) const {
        double num = 0;
        double den = 0;
        for (const std::uint32_t i : set) {
            const Sample& s = impl_.samples[i];
            const double d2 = (s.x - x) * (s.x - x) + (s.y - y) * (s.y - y);
            num += s.value / d2;
            den += 1 / d2;
        }
        return num / den;
    }

    // The set is the same as the last point's when the same candidates were
    // picked (their places in a mask); only a new set is sorted and looked
    // up. The fallback's sum runs over the sorted set: the same whatever was
    // predicted before.
    Prediction krige(size_t got, double x, double y) {
        next_.assign(mask_.size(), 0);
        for (size_t i = 0; i < got; ++i) {
            next_[places_[i] / 64] |= std::uint64_t{1} << (places_[i] % 64);
        }
        if (current_ == nullptr || next_ != mask_) {
            mask_.swap(next_);
            set_.assign(found_.begin(), found_.begin() + static_cast<std::ptrdiff_t>(got));
            std::sort(set_.begin(), set_.end());
            current_ = &systems_.find(set_);
        }
        const double sill = impl_.model.nugget + impl_.model.psill;
        double value = 0;
        double variance = 0;
        if (!current_->solvable || !current_->system.solve(x, y, &value, &variance)) {
            return {idw(current_->set, x, y), sill, true};
        }
        return {value, std::max(variance, 0.0), false};
    }

    const Interpolator::Impl& impl_;
    Candidates candidates_;
    std::vector<std::uint32_t> found_;
    std::vector<double> distances_;
    std::vector<std::uint32_t> places_;
    std::vector<std::uint64_t> mask_;  // the places of the last point's set
    std::vector<std::uint64_t> next_;
    std::vector<std::uint32_t> set_;
    Systems systems_;
    Systems::Entry* current_ = nullptr;
};

// Runs body(workspace, first, last) over [0, count) in `threads` contiguous
// parts, each with its own workspace.
void in_parts(const Interpolator::Impl& impl, size_t count, int threads,
              const std::function<void(Workspace&, size_t, size_t)>& body) {
    const size_t parts = std::clamp<size_t>(static_cast<size_t>(std::max(threads, 1)), 1,
                                            std::max<size_t>(count, 1));
    if (parts == 1) {
        Workspace ws(impl);
        body(ws, 0, count);
        return;
    }
    std::vector<std::thread> pool;
    pool.reserve(parts);
    for (size_t p = 0; p < parts; ++p) {
        const size_t first = count * p / parts;
        const size_t last = count * (p + 1) / parts;
        pool.emplace_back([&impl, &body, first, last] {
            Workspace ws(impl);
            body(ws, first, last);
        });
    }
    for (std::thread& t : pool) t.join();
}

}  // namespace

Interpolator::Interpolator(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Interpolator::~Interpolator() = default;
Interpolator::Interpolator(Interpolator&&) noexcept = default;
Interpolator& Interpolator::operator=(Interpolator&&) noexcept = default;

Interpolator Interpolator::kriging(std::vector<Sample> samples, const Model& model, int nmax) {
    return Interpolator(std::make_unique<Impl>(std::move(samples), Method::kriging, model,
                                               nmax > 0 ? nmax : kKrigingNeighbours));
}

Interpolator Interpolator::idw(std::vector<Sample> samples, int nmax) {
    return Interpolator(std::make_unique<Impl>(std::move(samples), Method::idw, Model{},
                                               nmax > 0 ? nmax : kIdwNeighbours));
}

Method Interpolator::method() const {
    return impl_->method;
}
int Interpolator::neighbours() const {
    return impl_->nmax;
}
std::span<const Sample> Interpolator::samples() const {
    return impl_->samples;
}

Prediction Interpolator::predict(Planar point) const {
    Workspace ws(*impl_);
    return ws.predict_alone(point.x, point.y, -1);
}

long long Interpolator::predict(std::span<const Planar> points, std::span<Prediction> out,
                                int threads, PredictControl control) const {
    std::atomic<long long> fallbacks = 0;
    in_parts(*impl_, points.size(), threads, [&](Workspace& ws, size_t first, size_t last) {
        long long count = 0;
        for (size_t i = first; i < last; ++i) {
            if (control.cancel && control.cancel->load(std::memory_order_relaxed)) break;
            out[i] = ws.predict_alone(points[i].x, points[i].y, -1);
            count += out[i].fallback ? 1 : 0;
            if (control.done) control.done->fetch_add(1, std::memory_order_relaxed);
        }
        fallbacks += count;
    });
    return fallbacks;
}

namespace {

// The side in cells of the square blocks whose cells share their candidate
// neighbours: about a third of the distance to the nmax-th nearest sample in
// samples spread evenly over their bounding box (the candidates then number
// about twice nmax), at least 1 and at most 32.
size_t block_side(const Interpolator::Impl& impl, double cell) {
    const Bounds b = bounds_of(impl.samples);
    const double area = (b.xmax - b.xmin) * (b.ymax - b.ymin);
    const double k = std::min<double>(impl.nmax, static_cast<double>(impl.samples.size()));
    const double reach = std::sqrt(k * area / (3.14159 * static_cast<double>(impl.samples.size())));
    const double side = 0.35 * reach / cell;
    return side >= 32 ? 32 : side >= 2 ? static_cast<size_t>(side) : 1;
}

}  // namespace

namespace {

// The cells of a grid predicted block by block, the cells of each block from
// the candidates gathered for it. A block with many more candidates than
// neighbours (samples much denser there than on average: a cluster) is cut
// into four, down to single cells.
struct GridBlocks {
    const PredictionGrid& grid;
    std::span<const unsigned char> inside;
    std::span<Prediction> out;
    size_t cols = 0;
    long long fallbacks = 0;

    // Rows [top, bottom) and columns [left, right).
    void predict(Workspace& ws, size_t top, size_t bottom, size_t left, size_t right) {
        bool any = inside.empty();
        for (size_t r = top; r < bottom && !any; ++r) {
            for (size_t c = left; c < right && !any; ++c) any = inside[r * cols + c] != 0;
        }
        if (!any) return;
        // The block's middle and the distance of its corner cells' centres.
        const double half_w = static_cast<double>(right - left - 1) / 2 * grid.cell;
        const double half_h = static_cast<double>(bottom - top - 1) / 2 * grid.cell;
        const double mx = grid.xmin + (static_cast<double>(left) + 0.5) * grid.cell + half_w;
        const double my = grid.ymax - (static_cast<double>(top) + 0.5) * grid.cell - half_h;
        ws.gather(mx, my, std::hypot(half_w, half_h) * (1 + 1e-12), false);
        if (ws.candidates() > 4 * ws.neighbours() && (bottom - top > 1 || right - left > 1)) {
            const size_t mid_r = top + std::max<size_t>((bottom - top) / 2, 1);
            const size_t mid_c = left + std::max<size_t>((right - left) / 2, 1);
            predict(ws, top, mid_r, left, mid_c);
            if (mid_c < right) predict(ws, top, mid_r, mid_c, right);
            if (mid_r < bottom) predict(ws, mid_r, bottom, left, mid_c);
            if (mid_r < bottom && mid_c < right) predict(ws, mid_r, bottom, mid_c, right);
            return;
        }
        for (size_t r = top; r < bottom; ++r) {
            const double y = grid.ymax - (static_cast<double>(r) + 0.5) * grid.cell;
            for (size_t c = left; c < right; ++c) {
                const size_t at = r * cols + c;
                if (!inside.empty() && inside[at] == 0) continue;
                const double x = grid.xmin + (static_cast<double>(c) + 0.5) * grid.cell;
                out[at] = ws.predict(x, y, -1);
                fallbacks += out[at].fallback ? 1 : 0;
            }
        }
    }
};

}  // namespace

long long Interpolator::predict(const PredictionGrid& grid, std::span<const unsigned char> inside,
                                std::span<Prediction> out, int threads,
                                PredictControl control) const {
    const auto cols = static_cast<size_t>(std::max(grid.cols, 0));
    const auto rows = static_cast<size_t>(std::max(grid.rows, 0));
    const size_t side = block_side(*impl_, grid.cell);
    std::atomic<long long> fallbacks = 0;
    // Whole rows to each thread, taken in bands of blocks; the cells of a
    // block mostly share their neighbours.
    in_parts(*impl_, rows, threads, [&](Workspace& ws, size_t first, size_t last) {
        GridBlocks blocks{grid, inside, out, cols};
        for (size_t band = first; band < last; band += side) {
            if (control.cancel && control.cancel->load(std::memory_order_relaxed)) break;
            const size_t bottom = std::min(last, band + side);
            for (size_t left = 0; left < cols; left += side) {
                blocks.predict(ws, band, bottom, left, std::min(cols, left + side));
            }
            if (control.done) control.done->fetch_add(bottom - band, std::memory_order_relaxed);
        }
        fallbacks += blocks.fallbacks;
    });
    return fallbacks;
}

CrossValidation Interpolator::cross_validate(int threads) const {
    CrossValidation cv;
    const std::vector<Sample>& samples = impl_->samples;
    if (samples.size() < 2) return cv;
    std::vector<Prediction> predicted(samples.size());
    in_parts(*impl_, samples.size(), threads, [&](Workspace& ws, size_t first, size_t last) {
        for (size_t i = first; i < last; ++i) {
            predicted[i] =
                ws.predict_alone(samples[i].x, samples[i].y, static_cast<std::int64_t>(i));
        }
    });
    double sum = 0;
    double abs = 0;
    double sq = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
        const double e = predicted[i].value - samples[i].value;
        sum += e;
        abs += std::fabs(e);
        sq += e * e;
        cv.fallbacks += predicted[i].fallback ? 1 : 0;
    }
    const auto n = static_cast<double>(samples.size());
    cv.me = sum / n;
    cv.mae = abs / n;
    cv.rmse = std::sqrt(sq / n);
    cv.n = static_cast<long long>(samples.size());
    return cv;
}

}  // namespace geo
