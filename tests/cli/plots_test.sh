#!/usr/bin/env bash
# The plot fields on the command line: import --check gives their parsed
# values (and --convert exchanges swapped coordinates); export to a .gpkg
# writes the layer 地块 of the records with a point, counts the others, and
# never writes over a folder or its input.
#   plots_test.sh ARDAVEL_CLI SOURCE_DIR
set -euo pipefail
cli=$1
data=$2/tests/data/import
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

for convert in "" --convert; do
  status=0
  "$cli" import "$data/plots.csv" --check --bank "$data/review-bank.txt" $convert \
    >"$work/check$convert.jsonl" 2>"$work/check$convert.err" || status=$?
  [[ $status -eq 5 ]] || fail "exit $status for plots.csv $convert, not 5"
done
[[ ! -s $work/check.err ]] || fail "words without --convert: $(cat "$work/check.err")"
[[ $(cat "$work/check--convert.err") == "经度和纬度互换：1行" ]] ||
  fail "what --convert says: $(cat "$work/check--convert.err")"
python3 - "$work/check.jsonl" "$work/check--convert.jsonl" <<'PY' || fail "the lines of plots.csv"
import json, sys
def read(path):
    return [json.loads(line) for line in open(path, encoding="utf-8")]
before, after = read(sys.argv[1]), read(sys.argv[2])
keys = ["row", "status", "suspect", "match", "changed", "problems",
        "样品编号", "农户", "面积", "经度", "纬度"]
assert all(list(line) == keys for line in before + after), before
first = before[0]
assert (first["status"], first["match"]) == ("复测", 0), first
assert (first["样品编号"], first["农户"], first["面积"]) == ("S-001", "王明", 12.0), first
assert (first["经度"], first["纬度"]) == (118.85, 35.56), first  # 118°51'0"E, 35°33'36"N
swapped = before[1]
assert swapped["suspect"] and swapped["面积"] == 18.0, swapped
assert "填反" in swapped["problems"][0]["reason"], swapped
assert (after[1]["经度"], after[1]["纬度"], after[1]["suspect"]) == (118.86, 35.61, False), after[1]
bad = before[2]
assert bad["status"] == "有误" and bad["经度"] == "一一八" and bad["农户"] is None, bad
PY

# A data bank of three records, two with a point.
python3 - "$data/review-bank.txt" "$work/bank.txt" <<'PY'
import json, sys
bank = json.load(open(sys.argv[1], encoding="utf-8"))
for record, point in zip(bank["土壤养分"], [(118.85, 35.56), (118.86, 35.57), None]):
    if point:
        record.update({"经度": point[0], "纬度": point[1], "面积": 12.0, "样品编号": "S-1"})
json.dump(bank, open(sys.argv[2], "w", encoding="utf-8"), ensure_ascii=False)
PY
cp "$work/bank.txt" "$work/bank-before.txt"
"$cli" export "$work/bank.txt" "$work/地块.gpkg" 2>"$work/export.err" || fail "export exit $?"
[[ $(cat "$work/export.err") == "$work/地块.gpkg：1条记录没有坐标，未写入地图图层。" ]] ||
  fail "what export says: $(cat "$work/export.err")"
cmp -s "$work/bank.txt" "$work/bank-before.txt" || fail "the data bank was changed"
python3 - "$work/地块.gpkg" <<'PY' || fail "the GeoPackage"
import sqlite3, struct, sys
db = sqlite3.connect(sys.argv[1])
assert db.execute("select srs_id from gpkg_geometry_columns where table_name='地块'").fetchone() == (4490,)
rows = db.execute('select fid, "村", "地块", "氮", "钙", "经度", "面积", "样品编号" from "地块" order by fid').fetchall()
assert rows == [(1, "东村", "1号地", 80.0, None, 118.85, 12.0, "S-1"),
                (2, "东村", "2号地", 90.0, None, 118.86, 12.0, "S-1")], rows
PY

# The xlsx export of the same data bank keeps working beside it.
"$cli" export "$work/bank.txt" "$work/耕地参数表.xlsx" || fail "xlsx export exit $?"

# Never over a folder, nor over the input.
mkdir "$work/folder.gpkg"
status=0
"$cli" export "$work/bank.txt" "$work/folder.gpkg" 2>"$work/folder.err" || status=$?
[[ $status -eq 1 ]] || fail "exit $status over a folder, not 1"
grep -q "是文件夹，不能写入" "$work/folder.err" || fail "over a folder: $(cat "$work/folder.err")"
ln -s "$work/bank.txt" "$work/bank.gpkg"
status=0
"$cli" export "$work/bank.txt" "$work/bank.gpkg" 2>"$work/input.err" || status=$?
[[ $status -eq 2 ]] || fail "exit $status over its input, not 2"
cmp -s "$work/bank.txt" "$work/bank-before.txt" || fail "the data bank was written over"
[[ -z $(find "$work" -name '.*.tmp-*') ]] || fail "temporary files left: $(find "$work" -name '.*.tmp-*')"
echo "plots: all passed"
