#!/usr/bin/env bash
# The export of 100,000 soil records to .xlsx, side by side: the whole
# `ardavel-cli export` and a python3-xlsxwriter constant_memory peer
# (bench/export_xlsxwriter.py) writing the same columns from the same data
# bank, in paired runs on one core. Prints the median of each, their ratio
# and both files' sizes.
#   bench/export_vs_xlsxwriter.sh [CLI] [RECORDS] [RUNS] [CORE]
# Defaults: build/release/src/cli/ardavel-cli, 100000 records, 7 runs, core 8.
# Needs /usr/bin/python3 with Debian's python3-xlsxwriter, and taskset.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cli=${1:-$root/build/release/src/cli/ardavel-cli}
records=${2:-100000}
runs=${3:-7}
core=${4:-8}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bank="$work/bank.json"

# The seed data bank with `records` soil records: four provinces, five
# cities, forty plots a village, element values with two decimals.
/usr/bin/python3 - "$root/data/data_bank_施肥(begin).txt" "$bank" "$records" <<'PY'
import json, random, sys
bank = json.load(open(sys.argv[1], encoding="utf-8"))
rng = random.Random(7)
provinces = ["山东省", "河南省", "河北省", "辽宁省"]
cities = ["青岛市", "临沂市", "烟台市", "驻马店市", "开封市"]
records = []
for i in range(int(sys.argv[3])):
    r = {"省": provinces[i % 4], "市": cities[i % 5], "县": "莒南县", "乡": "大店镇",
         "村": "村%d" % (i // 40), "屯": "", "地块": str(i % 40 + 1)}
    for key in ["氮", "磷", "钾", "钙", "镁", "硫", "硼", "钼", "铁", "锌", "铜", "锰", "氯", "钴", "硅"]:
        r[key] = round(rng.uniform(0, 200) * 100) / 100
    r["硒"] = ""
    r["钠"] = ""
    r["有机质"] = round(rng.uniform(0, 200)) / 10
    r["pH"] = 5.5 + (i % 30) / 10.0
    records.append(r)
bank["土壤养分"] = records
json.dump(bank, open(sys.argv[2], "w", encoding="utf-8"), ensure_ascii=False)
PY

seconds() {
  local start end
  start=$(date +%s.%N)
  taskset -c "$core" "$@" >/dev/null
  end=$(date +%s.%N)
  echo "$end - $start" | bc -l
}

ours=()
peers=()
for ((i = 0; i < runs; i++)); do
  ours+=("$(seconds "$cli" export "$bank" "$work/ours.xlsx")")
  peers+=("$(seconds /usr/bin/python3 "$root/bench/export_xlsxwriter.py" "$bank" "$work/peer.xlsx")")
done
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
a=$(median "${ours[@]}")
b=$(median "${peers[@]}")
awk -v n="$records" -v runs="$runs" -v a="$a" -v b="$b" \
  -v sa="$(stat -c %s "$work/ours.xlsx")" -v sb="$(stat -c %s "$work/peer.xlsx")" 'BEGIN {
    printf "export of %d records, median of %d paired runs on one core:\n", n, runs
    printf "  ardavel-cli export          %6.2f s  %10d bytes\n", a, sa
    printf "  xlsxwriter constant_memory  %6.2f s  %10d bytes\n", b, sb
    printf "  ratio                       %6.1f x\n", b / a
  }'
