#!/bin/bash
# 200 reports with the soil chart, side by side in one run: the program's
# `ardavel-cli batch --docx-dir` (Release, one job) and the same reports built
# by python-docx (bench/report_python_docx.py --files) given one ready chart
# picture, on the same plots: the seed data bank's twelve soil records in turn.
#
#     bench/report_vs_python_docx.sh [RUNS] [COUNT]
#
# Builds the release preset's ardavel-cli, then makes RUNS (default 7) paired
# runs, each process pinned to the core $CORE (default 4) with taskset, and
# prints the CPU time (user + system) of each whole process per run, their
# medians and the ratio of the medians. python-docx cannot draw a chart: the
# peer shows a ready PNG of the chart's size (1800 × 840, made here) in each
# report, with the same heading and the line of pH and organic matter.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-7}
count=${2:-200}
core=${CORE:-4}
python=/usr/bin/python3

cd "$root"
cmake --preset release >/dev/null
cmake --build --preset release -j2 --target ardavel-cli >/dev/null
cli=$root/build/release/src/cli/ardavel-cli
bank="$root/data/data_bank_施肥(begin).txt"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The plots: COUNT lines, the seed records' soils in turn, precise formula.
"$python" - "$bank" "$count" >"$work/plots.jsonl" <<'EOF'
import json, sys
records = json.load(open(sys.argv[1], encoding="utf-8"))["土壤养分"]
for i in range(int(sys.argv[2])):
    line = {"id": i, "soil": records[i % len(records)], "button_index": 0}
    print(json.dumps(line, ensure_ascii=False))
EOF
"$cli" batch "$work/plots.jsonl" --bank "$bank" >"$work/results.jsonl"

# The peer's ready chart: a palette PNG of 14 bars, the size of the
# program's former picture.
"$python" - "$work/chart.png" <<'EOF'
import struct, sys, zlib
width, height = 1800, 840
rows = []
for y in range(height):
    row = bytearray(width)
    if 100 <= y < 800 and (y - 100) % 50 < 34:
        length = 300 + ((y - 100) // 50 * 97) % 1100
        row[300:length] = b"\x01" * (length - 300)
    rows.append(b"\x00" + bytes(row))
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 3, 0, 0, 0))
       + chunk(b"PLTE", b"\xff\xff\xff\x3c\x9a\x48") + chunk(b"IDAT", zlib.compress(b"".join(rows), 6))
       + chunk(b"IEND", b""))
open(sys.argv[1], "wb").write(png)
EOF

# The CPU seconds (user + system) of a command run on the core.
cpu() {
    /usr/bin/time -f "%U %S" -o "$work/time" taskset -c "$core" "$@" >/dev/null
    awk '{ printf "%.3f\n", $1 + $2 }' "$work/time"
}

program=()
peer=()
for ((run = 1; run <= runs; ++run)); do
    rm -rf "$work/program" "$work/peer"
    program+=("$(cpu "$cli" batch "$work/plots.jsonl" --bank "$bank" --docx-dir "$work/program" --jobs 1)")
    peer+=("$(cpu "$python" "$root/bench/report_python_docx.py" "$work/results.jsonl" "$work/peer" \
        "$count" --chart "$work/chart.png" --plots "$work/plots.jsonl" --files)")
    made=$(find "$work/program" -name '*.docx' | wc -l)
    [[ $made -eq $count ]] || { echo "the program made $made reports, not $count" >&2; exit 1; }
    echo "run $run: program ${program[-1]} s, python-docx ${peer[-1]} s"
done

median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
p=$(median "${program[@]}")
q=$(median "${peer[@]}")
echo "$count reports with the soil chart, CPU, median of $runs paired runs on core $core:"
echo "  program (ardavel-cli batch --docx-dir, 1 job): $p s"
echo "  python-docx given a ready chart:               $q s"
awk -v p="$p" -v q="$q" 'BEGIN { printf "  ratio: %.1f×\n", q / p }'
