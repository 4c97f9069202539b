#!/usr/bin/env bash
# ardavel-cli summary from outside: the JSON document on the seed bank with
# a filter and a grouping, the report and workbook, wrong arguments, and a
# grading file that is missing or damaged.
#   summary_test.sh CLI SOURCE_DIR
set -uo pipefail
cli=$1
bank="$2/data/data_bank_施肥(begin).txt"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# The grading file of the source tree, found from the build tree in any
# working folder.
cd "$work"
"$cli" summary --bank "$bank" --where 省=山东省 --by 县 --docx "$work/r.docx" --xlsx "$work/r.xlsx" \
  >"$work/out" 2>"$work/err" || fail "summary: $? $(cat "$work/err")"
grep -q 养分分级 "$work/err" && fail "the grading file was found: $(cat "$work/err")"
python3 - "$work/out" <<'PY' || fail "the document: $(cat "$work/out")"
import json, sys
d = json.load(open(sys.argv[1]))
assert list(d) == ["by", "areas", "all"], list(d)
assert d["by"] == "县"
assert [a["area"] for a in d["areas"]] == ["莒南县", "莱阳市", "平度市", "五莲县", "垦利区"], d["areas"]
assert d["all"]["plots"] == 6 and d["all"]["area"] == "山东省"
p = d["all"]["nutrients"]["有效磷"]
assert list(p) == ["n", "missing", "mean", "median", "min", "max", "cv", "grades", "below_critical"]
values = [18.5, 24.0, 32.0, 41.0, 9.5, 12.0]
assert p["n"] == 6 and p["missing"] == 0 and p["min"] == 9.5 and p["max"] == 41.0
assert abs(p["mean"] - sum(values) / 6) < 1e-9 and p["median"] == 21.25
assert p["grades"] == [1, 2, 2, 1, 0, 0], p["grades"]
assert p["below_critical"] == 1
assert d["all"]["nutrients"]["交换性钙"]["grades"] == []
PY
for f in r.docx r.xlsx; do [[ $(head -c 2 "$work/$f") == PK ]] || fail "$f not written"; done
# The grade charts' data, each in the workbook embedded beside its chart.
/usr/bin/python3 "$2/tests/support/chart_workbooks.py" "$work/r.docx" >"$work/charts" 2>&1 ||
  fail "the charts' workbooks: $(cat "$work/charts")"
grep -qx "charts [1-9][0-9]*" "$work/charts" || fail "no charts: $(cat "$work/charts")"

# A laboratory's table of five values and no province or city, filtered to
# a township: the report is named after it, the values not given are missing.
python3 - "$bank" "$work/five.txt" <<'PY' || fail "the table of five values"
import json, sys
bank = json.load(open(sys.argv[1], encoding="utf-8"))
for r in bank["土壤养分"]:
    for key in list(r):
        if key in ("省", "市") or (isinstance(r[key], float) and key not in ("氮", "磷", "钾", "有机质", "pH")):
            r[key] = ""
json.dump(bank, open(sys.argv[2], "w", encoding="utf-8"), ensure_ascii=False)
PY
"$cli" summary --bank "$work/five.txt" --where 乡=大店 --docx "$work/five.docx" >"$work/out" 2>"$work/err" ||
  fail "five values: $? $(cat "$work/err")"
python3 - "$work/out" "$work/five.docx" <<'PY' || fail "five values: $(head -c 800 "$work/out")"
import json, sys, zipfile
d = json.load(open(sys.argv[1]))
assert d["all"]["area"] == "大店镇", d["all"]["area"]
b = d["all"]["nutrients"]["有效硼"]
assert b["n"] == 0 and b["missing"] == 1 and b["mean"] is None and b["below_critical"] == 0, b
assert d["all"]["nutrients"]["有效磷"]["n"] == 1
body = zipfile.ZipFile(sys.argv[2]).read("word/document.xml").decode("utf-8")
assert "大店镇土壤养分状况" in body and "全部地块" not in body
assert "有效硼、有效钼" in body and "没有化验值，不作统计。" in body
PY

# A grading file that cannot be used: named on standard error and in the
# document, the statistics still there, exit 0.
printf '{"分级": [' >"$work/bad.json"
for grades in "$work/missing.json" "$work/bad.json"; do
  "$cli" summary --bank "$bank" --grades "$grades" >"$work/out" 2>"$work/err" ||
    fail "$grades: status $?"
  grep -qF "$grades" "$work/err" || fail "$grades not named: $(cat "$work/err")"
  python3 - "$work/out" "$grades" <<'PY' || fail "without grading: $(cat "$work/out")"
import json, sys
d = json.load(open(sys.argv[1]))
assert sys.argv[2] in d["grading_error"]
assert d["all"]["nutrients"]["有效磷"]["n"] == 12 and d["all"]["nutrients"]["有效磷"]["grades"] == []
PY
done

# Located samples with a boundary of two townships: the report has the
# maps and each grade's hectares per township; a boundary that cannot be
# used gives 2 with the reason, before anything is written.
located="$2/tests/data/map/采样点.json"
sed 's/"名称"/"name"/' "$2/tests/data/map/乡镇界.geojson" >"$work/towns.geojson"
"$cli" summary --bank "$located" --boundary "$work/towns.geojson" --docx "$work/maps.docx" \
  >/dev/null 2>"$work/err" || fail "maps: $? $(cat "$work/err")"
python3 - "$work/maps.docx" <<'PY' || fail "the maps"
import sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
body = z.read("word/document.xml").decode("utf-8")
assert "三、养分分布图" in body and "四、土壤酸碱度" in body
assert 'descr="山东省临沂市莒南县土壤有效磷分布图"' in body, "no picture"
assert body.count(">乡镇<") == 5 and body.count(">西乡<") >= 5 and body.count(">合计<") == 5
assert len([n for n in z.namelist() if n.startswith("word/media/")]) >= 5
PY
echo "not a boundary" >"$work/bad.geojson"
printf '{"type": "FeatureCollection", "features": [{"type": "Feature", "properties": {"name": "x"}, "geometry": {"type": "Point", "coordinates": [118.5, 35.5]}}]}' \
  >"$work/points.geojson"
for boundary in bad.geojson points.geojson none.geojson; do
  "$cli" summary --bank "$located" --boundary "$work/$boundary" --docx "$work/b.docx" >"$work/out" 2>"$work/err"
  [[ $? -eq 2 && ! -s $work/out && ! -e $work/b.docx ]] || fail "--boundary $boundary"
  grep -q "^summary: --boundary: .*$boundary" "$work/err" || fail "$boundary: $(cat "$work/err")"
done

for wrong in "" "--bank" "--bank $bank --by 镇" "--bank $bank --where 镇=大店镇" \
             "--bank $bank --sideways 1" "--bank $bank --by 乡 --by 县" "--bank $bank --boundary" \
             "--bank $bank --boundary a --boundary b"; do
  "$cli" summary $wrong </dev/null >/dev/null 2>&1
  [[ $? -eq 2 ]] || fail "arguments '$wrong' are wrong"
done
"$cli" summary --bank "$work/none.txt" >/dev/null 2>&1
[[ $? -eq 1 ]] || fail "a data bank that cannot be read gives 1"
"$cli" summary --bank "$bank" --xlsx "$work/none/r.xlsx" >/dev/null 2>"$work/err"
[[ $? -eq 1 ]] && grep -q "^cannot write $work/none/r.xlsx" "$work/err" ||
  fail "an unwritable workbook: $(cat "$work/err")"
echo "summary as expected"
