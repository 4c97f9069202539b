// The samples of a nutrient map: values at projected points in metres, with
// the samples at one point merged into one before anything else is done.
#pragma once

#include <span>
#include <vector>

namespace geo {

// A measured value at a projected point (metres, as geo::Planar).
struct Sample {
    double x = 0;
    double y = 0;
    double value = 0;
};

// The samples with those at the same projected point (equal x and equal y)
// merged into one carrying the mean of their values, in the order in which
// each point first appears. The size of the result is the map's n.
std::vector<Sample> merge_samples(std::span<const Sample> samples);

// The extremes of the samples' coordinates; all zero without samples.
struct Bounds {
    double xmin = 0;
    double ymin = 0;
    double xmax = 0;
    double ymax = 0;
};
Bounds bounds_of(std::span<const Sample> samples);

// True when every sample has the same value (also for none or one sample):
// no spatial structure to model.
bool all_values_equal(std::span<const Sample> samples);

}  // namespace geo
