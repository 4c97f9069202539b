// The command-line entry's map command: the nutrient map of a data bank's
// samples (kriging or inverse distance weighting on a grid), printed as one
// JSON document, with its PNG picture and GeoTIFF raster.
#pragma once

#include "cli/command.h"

namespace cli {

// map --bank FILE --nutrient 有效磷 [--where …] [--method kriging|idw]
//     [--nmax N] [--variogram MODEL:N,S,R] [--cell M] [--boundary FILE]
//     [--extent XMIN,YMIN,XMAX,YMAX] [--png F] [--geotiff F]
//     [--predict POINTS.csv] [--jobs N] [--grades FILE]
extern const Command kMap;

}  // namespace cli
