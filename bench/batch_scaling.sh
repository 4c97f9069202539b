#!/usr/bin/env bash
# Plots per second of the whole `ardavel-cli batch` without reports, on the
# same plots pinned to 1, 2, 4 and 8 cores with as many threads: the median
# of 7 runs each (start-up and the reading of the data bank included), and
# each figure's ratio to one core's.
#   bench/batch_scaling.sh [CLI] [PLOTS]       (default: the release build, 100,000 plots)
#   CORES="0 0-1 0-3 0-7" RUNS=5 bench/batch_scaling.sh
# CORES lists taskset's core lists (default "6 6-7 6-9 6-13"); the threads
# (--jobs) are the cores of each list. The plots are bench/batch_memory's.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cli=${1:-$root/build/release/src/cli/ardavel-cli}
plots=${2:-100000}
read -r -a cores <<<"${CORES:-6 6-7 6-9 6-13}"
runs=${RUNS:-7}
bank="$root/data/data_bank_施肥(begin).txt"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Soil records inline, the values varied, the two formulas in turn (as in
# bench/batch_memory).
awk -v n="$plots" 'BEGIN {
  srand(17)
  for (i = 0; i < n; i++) {
    printf "{\"id\": %d, \"button_index\": %d, \"soil\": {\"省\": \"山东省\", \"市\": \"临沂市\", \"县\": \"莒南县\", \"乡\": \"大店镇\", \"村\": \"村%d\", \"屯\": \"\", \"地块\": \"%d\"", i, i % 2, i / 40, i % 40 + 1
    split("氮 磷 钾 钙 镁 硫 硼 钼 铁 锌 铜 锰 氯 钴 硅", keys, " ")
    for (k = 1; k <= 15; k++) printf ", \"%s\": %.2f", keys[k], rand() * 200
    printf ", \"有机质\": %.1f, \"pH\": %.1f}}\n", rand() * 20, 5.5 + (i % 30) / 10
  }
}' >"$work/plots.jsonl"

# The number of cores of a taskset list such as "6", "6-9" or "0,2,4-5".
count() {
  local n=0 part
  IFS=, read -r -a parts <<<"$1"
  for part in "${parts[@]}"; do
    if [[ $part == *-* ]]; then n=$((n + ${part#*-} - ${part%-*} + 1)); else n=$((n + 1)); fi
  done
  echo "$n"
}

printf '%9s %6s %9s %12s %8s\n' cores jobs "median s" "plots/s" ratio
one=""
for list in "${cores[@]}"; do
  jobs=$(count "$list")
  times=()
  for ((r = 0; r < runs; r++)); do
    start=$(date +%s.%N)
    status=0
    taskset -c "$list" "$cli" batch --bank "$bank" --jobs "$jobs" <"$work/plots.jsonl" >/dev/null ||
      status=$?
    [[ $status -eq 0 || $status -eq 3 ]] || { echo "ardavel-cli batch exited with $status" >&2; exit 1; }
    end=$(date +%s.%N)
    times+=("$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f", b - a }')")
  done
  median=$(printf '%s\n' "${times[@]}" | sort -g | awk '{ t[NR] = $1 } END { print t[int((NR + 1) / 2)] }')
  rate=$(awk -v n="$plots" -v s="$median" 'BEGIN { printf "%.0f", n / s }')
  [[ -n $one ]] || one=$rate
  awk -v l="$list" -v j="$jobs" -v s="$median" -v r="$rate" -v o="$one" \
    'BEGIN { printf "%9s %6d %9.3f %12d %7.2fx\n", l, j, s, r, r / o }'
done
