#include "geo/kriging.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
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

// What one thread keeps from point to point: the neighbours found, and the
// kriging system of the last neighbour set factorised, reused while the next
// point has the same set (the system depends only on the set).
class Workspace {
  public:
    explicit Workspace(const Interpolator::Impl& impl)
        : impl_(impl),
          found_(std::min<size_t>(impl.nmax, impl.samples.size()) + 1),
          distances_(found_.size()),
          system_(static_cast<Eigen::Index>(std::min<size_t>(impl.nmax, impl.samples.size()))) {
        set_.reserve(found_.size());
        last_set_.reserve(found_.size());
    }

    // The prediction at (x, y); `left_out` is a sample not to use (or −1).
    Prediction predict(double x, double y, std::int64_t left_out) {
        const std::vector<Sample>& samples = impl_.samples;
        size_t wanted = std::min<size_t>(impl_.nmax, samples.size() - (left_out >= 0 ? 1 : 0));
        if (wanted == 0) return {};
        const size_t asked = wanted + (left_out >= 0 ? 1 : 0);
        const size_t got = impl_.index.nearest(x, y, asked, found_.data(), distances_.data());
        set_.clear();
        for (size_t i = 0; i < got && set_.size() < wanted; ++i) {
            if (static_cast<std::int64_t>(found_[i]) != left_out) set_.push_back(found_[i]);
        }
        if (impl_.constant) return {samples[set_.front()].value, 0, false};
        // The nearest first: a point on a sample takes its value.
        if (distances_[0] == 0 && static_cast<std::int64_t>(found_[0]) != left_out) {
            return {samples[found_[0]].value, 0, false};
        }
        if (impl_.method == Method::idw) return {idw(x, y), 0, false};
        return krige(x, y);
    }

  private:
    double idw(double x, double y) const {
        double num = 0;
        double den = 0;
        for (const std::uint32_t i : set_) {
            const Sample& s = impl_.samples[i];
            const double d2 = (s.x - x) * (s.x - x) + (s.y - y) * (s.y - y);
            num += s.value / d2;
            den += 1 / d2;
        }
        return num / den;
    }

    Prediction krige(double x, double y) {
        std::sort(set_.begin(), set_.end());
        if (set_ != last_set_) {
            last_set_ = set_;
            solvable_ = system_.factorise(impl_.model, impl_.samples, last_set_);
        }
        const double sill = impl_.model.nugget + impl_.model.psill;
        double value = 0;
        double variance = 0;
        if (!solvable_ || !system_.solve(x, y, &value, &variance)) return {idw(x, y), sill, true};
        return {value, std::max(variance, 0.0), false};
    }

    const Interpolator::Impl& impl_;
    std::vector<std::uint32_t> found_;
    std::vector<double> distances_;
    std::vector<std::uint32_t> set_;
    std::vector<std::uint32_t> last_set_;
    KrigingSystem system_;
    bool solvable_ = false;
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
    return ws.predict(point.x, point.y, -1);
}

long long Interpolator::predict(std::span<const Planar> points, std::span<Prediction> out,
                                int threads, PredictControl control) const {
    std::atomic<long long> fallbacks = 0;
    in_parts(*impl_, points.size(), threads, [&](Workspace& ws, size_t first, size_t last) {
        long long count = 0;
        for (size_t i = first; i < last; ++i) {
            if (control.cancel && control.cancel->load(std::memory_order_relaxed)) break;
            out[i] = ws.predict(points[i].x, points[i].y, -1);
            count += out[i].fallback ? 1 : 0;
            if (control.done) control.done->fetch_add(1, std::memory_order_relaxed);
        }
        fallbacks += count;
    });
    return fallbacks;
}

long long Interpolator::predict(const PredictionGrid& grid, std::span<const unsigned char> inside,
                                std::span<Prediction> out, int threads,
                                PredictControl control) const {
    const auto cols = static_cast<size_t>(std::max(grid.cols, 0));
    const auto rows = static_cast<size_t>(std::max(grid.rows, 0));
    std::atomic<long long> fallbacks = 0;
    // Whole rows to each thread: along a row, cells next to each other mostly
    // share their neighbours.
    in_parts(*impl_, rows, threads, [&](Workspace& ws, size_t first, size_t last) {
        long long count = 0;
        for (size_t r = first; r < last; ++r) {
            if (control.cancel && control.cancel->load(std::memory_order_relaxed)) break;
            const double y = grid.ymax - (static_cast<double>(r) + 0.5) * grid.cell;
            for (size_t c = 0; c < cols; ++c) {
                const size_t at = r * cols + c;
                if (!inside.empty() && inside[at] == 0) continue;
                const double x = grid.xmin + (static_cast<double>(c) + 0.5) * grid.cell;
                out[at] = ws.predict(x, y, -1);
                count += out[at].fallback ? 1 : 0;
            }
            if (control.done) control.done->fetch_add(1, std::memory_order_relaxed);
        }
        fallbacks += count;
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
            predicted[i] = ws.predict(samples[i].x, samples[i].y, static_cast<std::int64_t>(i));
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
