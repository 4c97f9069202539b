#!/usr/bin/env bash
# The nutrient map's kriging and inverse distance weighting beside R's gstat
# (Debian r-cran-gstat, only here) on the same samples (a synthetic field in
# projected metres, written once as CSV), the same 1,000 × 1,000 grid of cell
# centres and the same fixed spherical variogram: ordinary kriging from the 16
# nearest samples, inverse distance weighting (power 2) from the 12 nearest.
# Each run pairs gstat on one core, this program with one thread on the same
# core and with two threads on two cores; the table gives the medians, the
# ratios and the largest relative difference of the predictions and kriging
# variances cell for cell (and how many cells differ by more than 1e-6: those
# whose 16th nearest sample the two programs do not agree on). Then the
# empirical variogram's classes of both beside each other and the fits, on
# the field and on a plane plus noise.
#   bench/map_vs_gstat.sh [RUNS] [SAMPLES...]      (default 5 runs; 1000 10000 100000)
# Needs: cmake --build --preset release --target map_vs_gstat_run
# Environment: CORE (default 2) and CORES (default 2-3) for taskset.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
run=${RUNNER:-$root/build/release/bench/map_vs_gstat_run}
script=$root/bench/map_vs_gstat.R
core=${CORE:-2}
cores=${CORES:-2-3}
runs=${1:-5}
shift || true
sizes=("$@")
[[ ${#sizes[@]} -gt 0 ]] || sizes=(1000 10000 100000)
[[ -x $run ]] || { echo "build it first: cmake --build --preset release --target map_vs_gstat_run" >&2; exit 2; }
Rscript -e 'suppressPackageStartupMessages(library(gstat))' || { echo "R's gstat is missing (apt-get install r-cran-gstat)" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
seconds() { awk '$1 == "seconds" { print $2 }'; }

echo "| samples | method | gstat, 1 core (s) | ours, 1 thread (s) | ratio | ours, 2 threads (s) | ratio | value: largest rel. diff | variance: largest rel. diff | cells > 1e-6 | elsewhere (value, variance) |"
echo "|---|---|---|---|---|---|---|---|---|---|---|"
for n in "${sizes[@]}"; do
  csv=$work/samples$n.csv
  "$run" generate "$n" "$csv"
  for method in kriging idw; do
    : >"$work/g" && : >"$work/o1" && : >"$work/o2"
    for ((i = 0; i < runs; i++)); do
      taskset -c "$core" Rscript "$script" "$method" "$csv" "$work/gstat.bin" | seconds >>"$work/g"
      taskset -c "$core" "$run" "$method" "$csv" "$work/ours1.bin" 1 | seconds >>"$work/o1"
      taskset -c "$cores" "$run" "$method" "$csv" "$work/ours2.bin" 2 | seconds >>"$work/o2"
    done
    cmp -s "$work/ours1.bin" "$work/ours2.bin" || echo "1 and 2 threads differ ($n, $method)" >&2
    g=$(median <"$work/g")
    o1=$(median <"$work/o1")
    o2=$(median <"$work/o2")
    read -r _ dv _ dvar _ off _ ev _ evar _ nan1 nan2 < <(Rscript "$script" compare "$work/ours1.bin" "$work/gstat.bin")
    [[ $nan1 == 0 && $nan2 == 0 ]] || echo "non-finite predictions: ours $nan1, gstat $nan2" >&2
    printf '| %s | %s | %.2f | %.3f | %.1f | %.3f | %.1f | %s | %s | %s | %s, %s |\n' "$n" "$method" "$g" "$o1" \
      "$(awk -v a="$g" -v b="$o1" 'BEGIN { print a / b }')" "$o2" \
      "$(awk -v a="$g" -v b="$o2" 'BEGIN { print a / b }')" "$dv" "$dvar" "$off" "$ev" "$evar"
  done
done

echo
for field in field trend; do
  csv=$work/variogram_$field.csv
  if [[ $field == trend ]]; then "$run" generate 2000 "$csv" trend; else "$run" generate 2000 "$csv"; fi
  echo "## The variogram of 2,000 samples ($field)"
  ours=$("$run" variogram "$csv" "$work/lags.csv")
  echo "$ours"
  cutoff=$(awk '$1 == "cutoff" { print $2 }' <<<"$ours")
  Rscript "$script" variogram "$csv" "$work/lags.csv" "$cutoff"
  echo
done
