#!/usr/bin/env bash
# ardavel-cli import FILE --check [--bank FILE]: one JSON line per data row,
# and the exit status.
#   import_check_test.sh ARDAVEL_CLI SOURCE_DIR
set -euo pipefail
cli=$1
data=$2/tests/data/import
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

status=0
"$cli" import "$data/review.csv" --check --bank "$data/review-bank.txt" >"$work/bank.jsonl" || status=$?
[[ $status -eq 5 ]] || fail "exit $status with an 有误 row, not 5"
python3 - "$work/bank.jsonl" <<'PY' || fail "the lines with --bank"
import json, sys
lines = [json.loads(l) for l in open(sys.argv[1], encoding="utf-8")]
expected = [
    (2, "新地块", None, [], []),
    (3, "复测", 0, ["水解性氮", "速效钾"], []),
    (4, "相同", 1, [], []),
    (5, "有误", None, [], [("水解性氮", "未检出"), ("有效磷", "-3"), ("pH", "65")]),
    (6, "存疑", None, [], [("交换性钙", "250"), ("有机质", "0.8")]),
    (7, "存疑", None, [], [("地点", "山东省临沂市莒南县大店镇北村5号地")]),
    (8, "存疑", None, [], [("地点", "")]),
    (9, "复测", 2, ["pH"], []),
]
assert len(lines) == len(expected), lines
for line, (row, status, match, changed, problems) in zip(lines, expected):
    assert list(line) == ["row", "status", "match", "changed", "problems"], line
    got = (line["row"], line["status"], line["match"], line["changed"],
           [(p["field"], p["text"]) for p in line["problems"]])
    assert got == (row, status, match, changed, problems), (got, row)
    for p in line["problems"]:
        assert list(p) == ["field", "text", "reason"] and p["reason"], p
PY

status=0
"$cli" import "$data/review.csv" --check >"$work/alone.jsonl" || status=$?
[[ $status -eq 5 ]] || fail "exit $status without --bank, not 5"
python3 - "$work/alone.jsonl" <<'PY' || fail "the lines without --bank"
import json, sys
lines = [json.loads(l) for l in open(sys.argv[1], encoding="utf-8")]
statuses = [l["status"] for l in lines]
assert statuses == ["新地块", "新地块", "新地块", "有误", "存疑", "存疑", "存疑", "新地块"], statuses
assert all(l["match"] is None and l["changed"] == [] for l in lines), lines
PY

# English column names: every row lacks a place; the reading is told on
# standard error; no row is 有误.
"$cli" import "$data/english-headers.csv" --check >"$work/english.jsonl" 2>"$work/english.err" \
  || fail "exit $? for a table without errors"
grep -q '没有认出地点列' "$work/english.err" || fail "no word on the missing places: $(cat "$work/english.err")"
[[ $(grep -c '"存疑"' "$work/english.jsonl") -eq 3 ]] || fail "English rows: $(cat "$work/english.jsonl")"

status=0
"$cli" import "$data/column-b.xlsx" --check >/dev/null 2>&1 || status=$?
[[ $status -eq 4 ]] || fail "exit $status for a file without rows, not 4"
status=0
"$cli" import "$data/review.csv" --bank "$data/review-bank.txt" >/dev/null 2>&1 || status=$?
[[ $status -eq 2 ]] || fail "exit $status for --bank without --check, not 2"
echo ok
