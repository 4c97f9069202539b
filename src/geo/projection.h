// The plane of a map of plots: the Gauss-Krüger projection of CGCS2000 in a
// 3° zone (EPSG:4534 for the central meridian 75°E … EPSG:4554 for 135°E),
// through PROJ, forward and back.
#pragma once

#include <memory>
#include <optional>
#include <span>

#include "geo/coordinates.h"

namespace geo {

// A projected point in metres: x to the east (the central meridian at
// 500,000), y to the north from the equator.
struct Planar {
    double x = 0;
    double y = 0;
};

// The central meridians China's 3° zones have.
inline constexpr int kWestMeridian = 75;
inline constexpr int kEastMeridian = 135;

// The central meridian of the 3° zone a longitude lies in, kept within
// China's zones (75°E … 135°E).
int zone_meridian(double lon);
// The zone of the points' mean longitude; none without points.
std::optional<int> zone_meridian(std::span<const LonLat> points);

class Projection {
  public:
    // The projection of the 3° zone with that central meridian (a multiple
    // of 3 from 75 to 135). Throws std::invalid_argument for another
    // meridian and std::runtime_error (with PROJ's reason) when PROJ cannot
    // make it, as without its database.
    explicit Projection(int central_meridian);
    // The zone of the points' mean longitude; none without points.
    static std::optional<Projection> for_points(std::span<const LonLat> points);
    ~Projection();
    Projection(Projection&&) noexcept;
    Projection& operator=(Projection&&) noexcept;

    int central_meridian() const { return meridian_; }
    // The EPSG code of the projected system: 4534 + (meridian − 75) / 3.
    int epsg() const;

    // A point that cannot be projected gives NaN coordinates. A Projection
    // is used by one thread at a time.
    Planar forward(LonLat point) const;
    LonLat inverse(Planar point) const;
    // Many points at once; `out` as long as `in`.
    void forward(std::span<const LonLat> in, std::span<Planar> out) const;
    void inverse(std::span<const Planar> in, std::span<LonLat> out) const;

  private:
    struct Transforms;
    int meridian_ = 0;
    std::unique_ptr<Transforms> transforms_;
};

}  // namespace geo
