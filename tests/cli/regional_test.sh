#!/usr/bin/env bash
# ardavel-cli regional from outside: the JSON document and its keys, exit
# statuses, options refused, and the files it writes (none when no plot has
# a formula).
#   regional_test.sh CLI SOURCE_DIR
set -uo pipefail
cli=$1
bank="$2/data/data_bank_施肥(begin).txt"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# Runs regional on the lines given; sets status, out and err.
regional() {
  printf '%s\n' "${@:2}" >"$work/in"
  "$cli" regional "$work/in" --bank "$bank" $1 >"$work/out" 2>"$work/err"
  status=$?
}
records=()
for i in $(seq 0 11); do records+=("{\"record\": $i}"); done

regional "--grades 2 --jobs 2" "${records[@]}"
[[ $status -eq 0 ]] || fail "twelve plots: $status $(cat "$work/err")"
python3 - "$work/out" <<'EOF' || fail "the document"
import json, sys
d = json.load(open(sys.argv[1], encoding="utf-8"))
assert list(d) == ["grades", "plots", "need_total", "top_up_total", "coverage",
                   "未计面积地块数"], list(d)
assert len(d["grades"]) == 2
for g in d["grades"]:
    assert list(g) == ["N", "P₂O₅", "K₂O", "blend", "填充料每吨公斤", "其他养分", "每吨价格",
                       "无价格", "地块数", "总吨数"], list(g)
    assert g["总吨数"] is None  # the seed's records have no area
    assert all(isinstance(g[n], int) for n in ("N", "P₂O₅", "K₂O"))
    for part in g["blend"]:
        assert list(part) == ["肥料", "每吨公斤"]
p = d["plots"][0]
assert list(p) == ["line", "地点", "面积", "need", "grade", "每亩用量", "top_up", "追补"], list(p)
assert p["面积"] is None
assert list(p["need"]) == ["N", "P₂O₅", "K₂O"]
assert [q["line"] for q in d["plots"]] == list(range(1, 13))
assert sum(g["地块数"] for g in d["grades"]) == 12
assert abs(d["coverage"] - (1 - d["top_up_total"] / d["need_total"])) < 1e-12
assert d["未计面积地块数"] == 12
EOF

# A plot that stops is listed with its stop; the others are served.
regional "--docx $work/r.docx --xlsx $work/r.xlsx --card-dir $work/cards --cards-file $work/c.docx" \
  '{"record": 0}' '{"record": 5, "目标产量": "450kg"}' '{"record": 7}'
[[ $status -eq 3 ]] || fail "a stop gives 3, not $status: $(cat "$work/err")"
python3 -c 'import json, sys; d = json.load(open(sys.argv[1])); assert d["plots"][1] == {"line": 2, "stop": {"title": "提醒", "text": "请输入目标产量, 必须为不带单位的纯数字！"}, "面积": None}' \
  "$work/out" || fail "the stop: $(head -c 600 "$work/out")"
[[ -s $work/r.docx && -s $work/r.xlsx ]] || fail "the report and the workbook"
[[ $(ls "$work/cards" | wc -l) -eq 2 ]] || fail "a card per plot served: $(ls "$work/cards")"
python3 - "$work/c.docx" <<'EOF' || fail "the cards file"
import sys, zipfile
doc = zipfile.ZipFile(sys.argv[1]).read("word/document.xml").decode()
assert 'w:orient="landscape"' in doc and 'w:num="2"' in doc
assert doc.count(">施肥明白卡<") == 2
EOF

# The seed's records have no coordinates: no zoning map. Plots with
# coordinates have one, clipped by a boundary; a boundary that cannot be
# used gives 2.
python3 - "$work/r.docx" <<'EOF' || fail "a zoning map without coordinates"
import sys, zipfile
assert "施肥分区图" not in zipfile.ZipFile(sys.argv[1]).read("word/document.xml").decode()
EOF
located="$2/tests/data/map/采样点.json"
for i in $(seq 0 30); do echo "{\"record\": $i}"; done >"$work/located"
"$cli" regional "$work/located" --bank "$located" --boundary "$2/tests/data/map/乡镇界.geojson" \
  --docx "$work/zones.docx" >/dev/null 2>"$work/err"
[[ $? -eq 3 ]] || fail "located plots (one without 磷 stops): $(cat "$work/err")"
python3 - "$work/zones.docx" <<'EOF' || fail "the zoning map"
import sys, zipfile
body = zipfile.ZipFile(sys.argv[1]).read("word/document.xml").decode()
assert ">施肥分区图<" in body and 'descr="山东省临沂市莒南县施肥分区图"' in body
assert "分区按边界图层裁切" in body
EOF
echo "not a boundary" >"$work/bad.geojson"
for boundary in bad.geojson none.geojson; do
  "$cli" regional "$work/located" --bank "$located" --boundary "$work/$boundary" >"$work/out" 2>"$work/err"
  [[ $? -eq 2 && ! -s $work/out ]] && grep -q "^regional: --boundary: .*$boundary" "$work/err" ||
    fail "--boundary $boundary: $(cat "$work/err")"
done

# Fixed grades: assigned; one that may not be published is refused.
regional "--fixed 16-10-16,15-8-17" "${records[@]:0:3}"
[[ $status -eq 0 ]] || fail "fixed grades: $status"
python3 -c 'import json, sys; d = json.load(open(sys.argv[1])); assert [[g["N"], g["P₂O₅"], g["K₂O"]] for g in d["grades"]] == [[16, 10, 16], [15, 8, 17]]' \
  "$work/out" || fail "the fixed grades"
for wrong in "--fixed 16-3-16" "--fixed 10-5-10" "--fixed 40-40-40" "--fixed 16-10" \
             "--grades 5" "--grades 2 --fixed 16-10-16" "--tolerance 0.5" "--min-total 10" \
             "--jobs 0" "--sideways" "--boundary" "--boundary a --boundary b"; do
  regional "$wrong" '{"record": 0}'
  [[ $status -eq 2 && -s $work/err && ! -s $work/out ]] || fail "'$wrong' gives $status"
done
regional "--fixed 16-3-16" '{"record": 0}'
grep -q 'P₂O₅为3%' "$work/err" || fail "the reason: $(cat "$work/err")"
"$cli" regional "$work/in" </dev/null >/dev/null 2>&1
[[ $? -eq 2 ]] || fail "without --bank"

# No plot with a formula: the reasons counted by kind, the plots' JSON,
# exit 1 and nothing written.
regional "--docx $work/none.docx --card-dir $work/nocards" '{"record": 1, "目标产量": "x"}' 'x' \
  '{"record": 2, "目标产量": "x"}'
[[ $status -eq 1 && ! -e $work/none.docx && ! -e $work/nocards ]] || fail "no formula: $status"
grep -q '全部3个地块都不能参加区域配方' "$work/err" && grep -q '^配方停止 2个：' "$work/err" &&
  grep -q '^  请输入目标产量, 必须为不带单位的纯数字！（2个）' "$work/err" &&
  grep -q '^无法读取 1个：' "$work/err" || fail "no formula: $(cat "$work/err")"
python3 -c 'import json, sys; d = json.load(open(sys.argv[1])); assert d["grades"] == [] and [list(p)[1] for p in d["plots"]] == ["stop", "error", "stop"]' \
  "$work/out" || fail "the plots of no formula: $(cat "$work/out")"

# More grades than distinct needs: fewer, and said so.
regional "--grades 3" '{"record": 0}' '{"record": 0}'
[[ $status -eq 0 ]] || fail "one need: $status"
python3 -c 'import json, sys; assert len(json.load(open(sys.argv[1]))["grades"]) == 1' "$work/out" ||
  fail "one need, one grade"
grep -q '只有1种不同的养分需要量' "$work/err" || fail "fewer grades not said: $(cat "$work/err")"
echo ok
