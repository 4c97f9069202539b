// Coordinate texts as laboratories and receivers write them, the checks of a
// place in China, distances, and the Gauss-Krüger zones and projection.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "geo/coordinates.h"
#include "geo/plot.h"
#include "geo/projection.h"

namespace {

using geo::Axis;

struct AngleCase {
    std::string text;
    std::optional<double> degrees;  // none: not read
    std::optional<Axis> named = std::nullopt;
};

constexpr double kDms = 117.396;  // 117°23'45.6"

TEST(Coordinates, TextsAsDecimalDegrees) {
    const std::vector<AngleCase> cases = {
        // decimal degrees
        {"117.396", kDms},
        {"  117.396 ", kDms},
        {"-117.396", -kDms},
        {"+36.5", 36.5},
        {"117", 117.0},
        // degrees, minutes and seconds in their usual forms
        {"117°23'45.6\"", kDms},
        {"117°23′45.6″", kDms},
        {"117°23'45.6''", kDms},
        {"117度23分45.6秒", kDms},
        {"117 23 45.6", kDms},
        {"117:23:45.6", kDms},
        {"117° 23' 45.6\"", kDms},
        {"117°23.76'", kDms},
        {"117º23'45.6\"", kDms},
        {"117°", 117.0},
        // full-width digits, points, signs and primes
        {"１１７°２３′４５．６″", kDms},
        {"－１１７．３９６", -kDms},
        {"１１７　２３　４５．６", kDms},
        // hemispheres before or after, letters and words
        {"117°23'45.6\"E", kDms, Axis::longitude},
        {"E117°23'45.6\"", kDms, Axis::longitude},
        {"e117.396", kDms, Axis::longitude},
        {"东经117度23分45.6秒", kDms, Axis::longitude},
        {"117.396W", -kDms, Axis::longitude},
        {"西经117.396", -kDms, Axis::longitude},
        {"36°4'30\"N", 36.075, Axis::latitude},
        {"北纬36度4分30秒", 36.075, Axis::latitude},
        {"36°4'30\"S", -36.075, Axis::latitude},
        {"Ｎ36.075", 36.075, Axis::latitude},
        // not coordinates
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"abc", std::nullopt},
        {"117,396", std::nullopt},      // 396 minutes
        {"117°61'", std::nullopt},      // minutes below 60
        {"117°23'60\"", std::nullopt},  // seconds below 60
        {"117.5°30'", std::nullopt},    // only the last part has a fraction
        {"117 23 45 6", std::nullopt},  // three parts at most
        {"23'45\"", std::nullopt},      // degrees first
        {"117\"23'", std::nullopt},     // in order
        {"-117.396E", std::nullopt},    // a sign or a hemisphere
        {"E117W", std::nullopt},        // one hemisphere
        {"117E 23", std::nullopt},      // the hemisphere ends the angle
        {"117..396", std::nullopt},
        {"经117.396", std::nullopt},  // 经 only after 东 or 西
        {"117.396米", std::nullopt},
    };
    for (const AngleCase& c : cases) {
        SCOPED_TRACE(c.text);
        std::optional<geo::Angle> angle = geo::parse_angle(c.text);
        ASSERT_EQ(angle.has_value(), c.degrees.has_value());
        if (!angle) continue;
        EXPECT_NEAR(angle->degrees, *c.degrees, 1e-12);
        EXPECT_EQ(angle->named, c.named);
    }
}

TEST(Coordinates, WholeSecondsGiveTheNearestDouble) {
    // Summed in seconds and divided once, not 35 + 33/60 + 36/3600.
    EXPECT_EQ(geo::parse_angle("35°33'36\"")->degrees, 35.56);
    EXPECT_EQ(geo::parse_angle("118°51'")->degrees, 118.85);
}

TEST(Coordinates, CellsOfATable) {
    EXPECT_DOUBLE_EQ(geo::angle_of(calc::Json(117.5))->degrees, 117.5);
    EXPECT_DOUBLE_EQ(geo::angle_of(calc::Json(36))->degrees, 36.0);
    EXPECT_NEAR(geo::angle_of(calc::Json("36°4'30\""))->degrees, 36.075, 1e-12);
    EXPECT_FALSE(geo::angle_of(calc::Json("")));
    EXPECT_FALSE(geo::angle_of(calc::Json(nullptr)));
    EXPECT_FALSE(geo::angle_of(calc::Json(true)));
}

TEST(Coordinates, InChinaSwappedOrOutside) {
    struct Case {
        geo::LonLat point;
        bool in_china;
        bool swapped;
    };
    const std::vector<Case> cases = {
        {{118.85, 35.56}, true, false},                                 // 莒南
        {{35.56, 118.85}, false, true},                                 // the same, swapped
        {{73, 3}, true, false},                                         // the corners are inside
        {{136, 54}, true, false},         {{72.99, 35}, false, false},  // west of China
        {{118.85, 54.01}, false, false},                                // north of it
        {{-118.85, 35.56}, false, false},                               // the western hemisphere
        {{10, 10}, false, false},         {{50, 50}, false, false},  // swapped it is still outside
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.lon << ", " << c.point.lat);
        EXPECT_EQ(geo::in_china(c.point), c.in_china);
        EXPECT_EQ(geo::reads_right_swapped(c.point), c.swapped);
    }
}

TEST(Coordinates, DistancesAlongTheEllipsoid) {
    // A degree of the meridian at 36.5°N on GRS80.
    EXPECT_NEAR(geo::distance_m({117, 36}, {117, 37}), 110968.3, 1.0);
    EXPECT_DOUBLE_EQ(geo::distance_m({117.396, 36.075}, {117.396, 36.075}), 0.0);
    // About 200 m east at 36°N: a degree of the parallel is 90.2 km.
    double metres = geo::distance_m({117.0, 36.0}, {117.0022, 36.0});
    EXPECT_GT(metres, 195);
    EXPECT_LT(metres, 205);
}

TEST(Coordinates, RecordFields) {
    calc::Json record = {{"经度", 118.85},
                         {"纬度", 35.56},
                         {"面积", 45.0},
                         {"农户", " 王明 "},
                         {"样品编号", 370102001}};
    EXPECT_EQ(geo::position_of(record), (geo::LonLat{118.85, 35.56}));
    EXPECT_EQ(geo::area_of(record), 45.0);
    EXPECT_EQ(geo::text_of(record, geo::kFarmer), "王明");
    EXPECT_EQ(geo::text_of(record, geo::kSample), "370102001");
    record["样品编号"] = 370102001.0;
    EXPECT_EQ(geo::text_of(record, geo::kSample), "370102001");

    // A record as every record was: none of them.
    calc::Json old = {{"省", "山东省"}, {"氮", 80.0}};
    EXPECT_FALSE(geo::position_of(old));
    EXPECT_FALSE(geo::area_of(old));
    EXPECT_EQ(geo::text_of(old, geo::kFarmer), "");
    // A text where a coordinate belongs, a point off the globe, no area.
    EXPECT_FALSE(geo::position_of(calc::Json{{"经度", "118.85"}, {"纬度", 35.56}}));
    EXPECT_FALSE(geo::position_of(calc::Json{{"经度", 218.85}, {"纬度", 35.56}}));
    EXPECT_FALSE(geo::area_of(calc::Json{{"面积", 0.0}}));
    EXPECT_FALSE(geo::area_of(calc::Json{{"面积", ""}}));
}

TEST(Projection, ZonesOfTheMeanLongitude) {
    EXPECT_EQ(geo::zone_meridian(117.4), 117);
    EXPECT_EQ(geo::zone_meridian(118.4), 117);
    EXPECT_EQ(geo::zone_meridian(118.6), 120);
    EXPECT_EQ(geo::zone_meridian(60.0), 75);  // China's zones only
    EXPECT_EQ(geo::zone_meridian(150.0), 135);
    EXPECT_EQ(geo::zone_meridian(std::nan("")), 75);
    std::vector<geo::LonLat> points = {{118.2, 35}, {119.4, 35.5}};  // mean 118.8
    EXPECT_EQ(geo::zone_meridian(points), 120);
    EXPECT_FALSE(geo::zone_meridian(std::vector<geo::LonLat>{}));
    EXPECT_FALSE(geo::Projection::for_points(std::vector<geo::LonLat>{}));
    EXPECT_THROW(geo::Projection(118), std::invalid_argument);
}

TEST(Projection, GaussKrugerForwardAndBack) {
    geo::Projection projection(117);
    EXPECT_EQ(projection.epsg(), 4548);  // CGCS2000 / 3-degree Gauss-Kruger CM 117E
    // x east from 500 km at the central meridian, y north from the equator.
    geo::Planar on_meridian = projection.forward({117, 36});
    EXPECT_NEAR(on_meridian.x, 500000.0, 1e-3);
    EXPECT_NEAR(on_meridian.y, 3985542.670, 1e-3);
    geo::Planar east = projection.forward({117.396, 36.075});
    EXPECT_NEAR(east.x, 535671.070, 1e-3);
    EXPECT_NEAR(east.y, 3993937.235, 1e-3);
    geo::LonLat back = projection.inverse(east);
    EXPECT_NEAR(back.lon, 117.396, 1e-9);
    EXPECT_NEAR(back.lat, 36.075, 1e-9);

    std::vector<geo::LonLat> points = {{116.9, 35.1}, {117.2, 36.4}, {118.0, 35.8}};
    std::vector<geo::Planar> planar(points.size());
    projection.forward(points, planar);
    std::vector<geo::LonLat> again(points.size());
    projection.inverse(planar, again);
    for (std::size_t i = 0; i < points.size(); ++i) {
        EXPECT_EQ(planar[i].x, projection.forward(points[i]).x);
        EXPECT_NEAR(again[i].lon, points[i].lon, 1e-9);
        EXPECT_NEAR(again[i].lat, points[i].lat, 1e-9);
    }
    geo::Projection moved = std::move(projection);
    EXPECT_EQ(moved.central_meridian(), 117);
    EXPECT_NEAR(moved.forward({117, 36}).x, 500000.0, 1e-3);
}

}  // namespace
