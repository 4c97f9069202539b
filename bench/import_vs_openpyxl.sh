#!/usr/bin/env bash
# The import of a 100,000-row .xlsx by the whole command line
# (`ardavel-cli import FILE > /dev/null`) beside openpyxl's read_only reader
# (Debian's python3-openpyxl) reading the same sheet's rows, in paired runs
# pinned to one core: the medians of the time and the peak memory of each,
# and their ratios.
#   bench/import_vs_openpyxl.sh [RUNS] [CPU]      (default 7 runs on core 6)
# The workbook is the one import_export_bench makes with shared strings, as
# spreadsheet programs write them (12 MB, 75 MB of sheet XML, 26 columns).
# The timed runs print to /dev/null (the program makes and writes its 50 MB
# of JSON; the disk's page cache is not measured); one more run to a file
# checks that both read every row.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$root/build/release}
runs=${1:-7}
cpu=${2:-6}
cmake --build "$build" --target ardavel-cli import_export_bench >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# import_export_bench writes its workbooks before it measures anything.
"$build/bench/import_export_bench" --benchmark_filter=BM_UnzipSheetOnly >/dev/null 2>&1
cp /tmp/ardavel-bench-import/shared.xlsx "$work/table.xlsx"

cat >"$work/peer.py" <<'PY'
import sys
from openpyxl import load_workbook
sheet = load_workbook(sys.argv[1], read_only=True).active
rows = list(sheet.iter_rows(values_only=True))
print(len(rows) - 1)
PY

/usr/bin/python3 - "$runs" "$cpu" "$build/src/cli/ardavel-cli" "$work" <<'PY'
import json, os, statistics, subprocess, sys, time
runs, cpu, cli, work = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]
table = os.path.join(work, "table.xlsx")
out = os.path.join(work, "out.json")

def run(command, stdout_path):
    with open(stdout_path, "wb") as stdout:
        start = time.perf_counter()
        child = subprocess.Popen(["taskset", "-c", cpu] + command, stdout=stdout)
        _, status, usage = os.wait4(child.pid, 0)
        seconds = time.perf_counter() - start
    if status != 0:
        sys.exit(f"{command[0]} failed: {status}")
    return seconds, usage.ru_maxrss / 1024  # MiB

program_command = [cli, "import", table]
peer_command = ["/usr/bin/python3", os.path.join(work, "peer.py"), table]
program = {"s": [], "MiB": []}
peer = {"s": [], "MiB": []}
for _ in range(runs):
    for figures, command in ((program, program_command), (peer, peer_command)):
        s, mib = run(command, os.devnull)
        figures["s"].append(s)
        figures["MiB"].append(mib)

run(program_command, out)
run(peer_command, out + ".peer")
records = len(json.load(open(out)))
rows = int(open(out + ".peer").read())
if records != rows:
    sys.exit(f"the program read {records} records, openpyxl {rows} rows")
m = {name: {k: statistics.median(v) for k, v in f.items()} for name, f in
     (("program", program), ("peer", peer))}
print(f"import of a {records:,}-row .xlsx (whole CLI), medians of {runs} paired runs on core {cpu}:")
print(f"  ardavel-cli import          {m['program']['s']:6.2f} s  {m['program']['MiB']:6.0f} MiB")
print(f"  openpyxl read_only          {m['peer']['s']:6.2f} s  {m['peer']['MiB']:6.0f} MiB")
print(f"  ratio: {m['peer']['s'] / m['program']['s']:.1f}x faster, "
      f"memory {m['program']['MiB'] / m['peer']['MiB']:.2f}x openpyxl's")
PY
