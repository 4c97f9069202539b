// Geometry of the start window's drawings, kept apart from painting so that
// it can be checked without a screen.
#pragma once

#include <string>
#include <vector>

namespace ui {

struct PointF {
    double x = 0;
    double y = 0;
};

// The 69 points of the peanut outline in design units (each integer pair
// already multiplied by 1.1).
std::vector<PointF> peanut_outline();

// Multiplies every pair in place by (m, n) and returns the same list.
std::vector<PointF>& 坐标调整(std::vector<PointF>& points, double m = 1, double n = 1);

// A smoothed polyline as quadratic pieces: each pair of consecutive segments
// becomes one piece from the midpoint of the first segment to the midpoint of
// the second, bent toward their shared point; the first piece starts at the
// first point and the last one ends at the last point.
struct QuadPiece {
    PointF start, control, end;
};
std::vector<QuadPiece> smoothed(const std::vector<PointF>& points);

struct Slogan {
    std::string text;
    PointF anchor;  // design units
    double size;    // before scaling and truncation
    std::string colour;
};
const std::vector<Slogan>& slogans();

// Point size of a slogan drawn at `scale`.
int slogan_size(const Slogan& slogan, double scale);

// Point size of the start window's title band for a frame `width` pixels wide.
int title_band_size(int width);

}  // namespace ui
