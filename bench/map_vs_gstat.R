# R's gstat's half of bench/map_vs_gstat.sh, one task per run:
#   Rscript map_vs_gstat.R kriging|idw SAMPLES.csv OUT.bin
#     ordinary kriging (spherical: nugget 2.2, partial sill 30, range 6000 m)
#     from the 16 nearest samples, or inverse distance weighting (power 2)
#     from the 12 nearest, at the centres of the 1,000 x 1,000 grid of 20 m
#     cells over 20 km (rows from the north, each from the west); prints the
#     seconds of krige()/idw() and writes all values, then all variances
#   Rscript map_vs_gstat.R compare OURS.bin GSTAT.bin
#     the largest relative difference of the values and of the variances
#   Rscript map_vs_gstat.R variogram SAMPLES.csv OURS_LAGS.csv CUTOFF
#     gstat's empirical classes with the same cutoff and 15 classes beside
#     ours, and fit.variogram's fits with fit.method 1 and 2
suppressPackageStartupMessages(library(gstat))
args <- commandArgs(trailingOnly = TRUE)
task <- args[1]

grid_centres <- function() {
  centres <- seq(10, 19990, by = 20)
  # Row by row from the north, each row from the west.
  data.frame(x = rep(centres, times = 1000), y = rep(rev(centres), each = 1000))
}

if (task == "kriging" || task == "idw") {
  samples <- read.csv(args[2])
  # The coordinates are multiples of 1/1024 m: read exactly, they stay so.
  if (any(samples$x * 1024 != round(samples$x * 1024) | samples$y * 1024 != round(samples$y * 1024)))
    stop("the samples' coordinates were not read exactly")
  grid <- grid_centres()
  model <- vgm(psill = 30, model = "Sph", range = 6000, nugget = 2.2)
  seconds <- system.time({
    if (task == "kriging") {
      out <- krige(value ~ 1, ~ x + y, data = samples, newdata = grid, model = model,
                   nmax = 16, debug.level = 0)
    } else {
      out <- idw(value ~ 1, ~ x + y, data = samples, newdata = grid, nmax = 12, idp = 2,
                 debug.level = 0)
    }
  })[["elapsed"]]
  cat("seconds", seconds, "\n")
  variance <- out$var1.var
  if (task == "idw") variance <- rep(0, nrow(grid))
  writeBin(c(out$var1.pred, variance), args[3])
} else if (task == "compare") {
  cells <- 1000 * 1000
  ours <- readBin(args[2], "double", 2 * cells)
  theirs <- readBin(args[3], "double", 2 * cells)
  relative <- function(a, b) {
    scale <- pmax(abs(b), .Machine$double.xmin)
    ifelse(a == b, 0, abs(a - b) / scale)
  }
  v <- 1:cells
  dv <- relative(ours[v], theirs[v])
  dvar <- relative(ours[-v], theirs[-v])
  # Cells beyond 1e-6 are those whose nmax-th nearest sample the two programs
  # do not agree on (see the report); the largest difference elsewhere.
  off <- dv > 1e-6 | dvar > 1e-6
  cat("value", format(max(dv), digits = 3), "variance", format(max(dvar), digits = 3),
      "cells_beyond_1e-6", sum(off),
      "value_elsewhere", format(max(dv[!off]), digits = 3),
      "variance_elsewhere", format(max(dvar[!off]), digits = 3),
      "nan", sum(!is.finite(ours)), sum(!is.finite(theirs)), "\n")
} else if (task == "variogram") {
  samples <- read.csv(args[2])
  ours <- read.csv(args[3])
  cutoff <- as.numeric(args[4])
  ev <- variogram(value ~ 1, ~ x + y, data = samples, cutoff = cutoff, width = cutoff / 15)
  cat("gstat's classes:", nrow(ev), " ours:", nrow(ours), "\n")
  if (nrow(ev) == nrow(ours)) {
    cat("pairs equal:", all(ev$np == ours$pairs),
        " largest relative difference of dist:",
        format(max(abs(ev$dist - ours$dist) / ours$dist), digits = 3),
        " of gamma:", format(max(abs(ev$gamma - ours$gamma) / ours$gamma), digits = 3), "\n")
  }
  print(data.frame(dist = ev$dist, gamma = ev$gamma, np = ev$np,
                   our_dist = ours$dist, our_gamma = ours$gamma, our_pairs = ours$pairs),
        digits = 17)
  variance <- var(samples$value)
  nugget <- ev$gamma[1]
  for (kind in c("Sph", "Exp", "Gau")) {
    start <- vgm(psill = max(variance - nugget, variance / 1000), model = kind,
                 range = cutoff / 3, nugget = nugget)
    for (method in c(1, 2)) {
      fit <- fit.variogram(ev, start, fit.method = method)
      # SSErr: gstat's weighted sum of squares, with its weights for this
      # method; wsse: ours, N_j / gamma_j^2 of the empirical gamma_j.
      model_gamma <- variogramLine(fit, dist_vector = ev$dist)$gamma
      ours_wsse <- sum(ev$np / ev$gamma^2 * (model_gamma - ev$gamma)^2)
      cat(kind, "fit.method", method, "nugget", fit$psill[1], "psill", fit$psill[2],
          "range", fit$range[2], "SSErr", attr(fit, "SSErr"), "wsse", ours_wsse,
          "singular", attr(fit, "singular"), "\n")
    }
  }
}
