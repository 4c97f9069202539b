#!/usr/bin/env bash
# ardavel-cli batch from outside: exit statuses and standard error, the
# farmer's cards of batch and formula, the stop of a record without 氮, 磷
# and 钾, and the same output whether one process reads all lines or GNU
# parallel splits them over several.
#   batch_test.sh CLI SOURCE_DIR status|cards|empty|parallel
set -uo pipefail
cli=$1
bank="$2/data/data_bank_施肥(begin).txt"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# Runs the batch on the lines given; sets status, out and err.
batch() {
  printf '%s\n' "${@:2}" >"$work/in"
  "$cli" batch --bank "$bank" $1 <"$work/in" >"$work/out" 2>"$work/err"
  status=$?
}

case $3 in
status)
  batch "" '{"record": 0}' '{"record": 1, "button_index": 1}'
  [[ $status -eq 0 && $(wc -l <"$work/out") -eq 2 ]] || fail "completed: $status"
  batch "--jobs 2" '{"record": 0}' '{"record": 1, "目标产量": "450kg"}'
  [[ $status -eq 3 ]] || fail "a stop gives 3, not $status"
  batch "--jobs 2" '{"record": 0}' '{"record": 99}' '{"record": 1, "目标产量": "450kg"}' 'x'
  [[ $status -eq 1 ]] || fail "unusable lines give 1, not $status"
  [[ $(wc -l <"$work/out") -eq 4 ]] || fail "every line gets a result line"
  grep -q '^line 2: "record" must be' "$work/err" || fail "line 2 not named: $(cat "$work/err")"
  grep -q '^line 4: not valid JSON' "$work/err" || fail "line 4 not named: $(cat "$work/err")"
  for wrong in "" "--jobs 0" "--bank" "--sideways"; do
    "$cli" batch $wrong </dev/null >/dev/null 2>&1
    [[ $? -eq 2 ]] || fail "arguments '$wrong' are wrong"
  done
  batch "--docx-dir $work/docs --summary $work/none/s.xlsx" '{"record": 0}'
  [[ $status -eq 1 ]] || fail "a summary without its folder gives 1, not $status"
  ;;
cards)
  # A card per completed plot, named uniquely beside the reports; none for a stop.
  batch "--docx-dir $work/docs --card-dir $work/docs --cards-file $work/all.docx" '{"record": 0}' \
    '{"record": 0, "button_index": 1}' '{"record": 1, "目标产量": "x"}'
  [[ $status -eq 3 ]] || fail "a stop among cards gives 3, not $status"
  python3 -c 'import sys, zipfile; print(zipfile.ZipFile(sys.argv[1]).read("word/document.xml").decode())' \
    "$work/all.docx" | grep -o '>施肥明白卡<' | wc -l | grep -qx 2 || fail "two cards in one file"
  cards=$(cd "$work/docs" && ls | grep 施肥明白卡 | sort | tr '\n' '|')
  [[ $cards == "花生施肥明白卡(快捷)(山东省临沂市莒南县大店镇前岭村岭地1号).docx|花生施肥明白卡(精准)(山东省临沂市莒南县大店镇前岭村岭地1号).docx|" ]] ||
    fail "cards: $cards"
  [[ $(ls "$work/docs" | grep -c 施肥.*配方及施用方法) -eq 2 ]] || fail "reports beside the cards"
  printf '{"data_bank_file": "%s", "input": {"record": 5}}' "$bank" >"$work/one.json"
  "$cli" formula "$work/one.json" --card "$work/card.docx" >/dev/null 2>&1 || fail "formula --card"
  python3 -c 'import sys, zipfile; print(zipfile.ZipFile(sys.argv[1]).read("word/document.xml").decode())' \
    "$work/card.docx" | grep -q 'w:w="8391"' || fail "the card is not A5"
  "$cli" formula "$work/one.json" --card "$work/none/card.docx" >/dev/null 2>"$work/err"
  [[ $? -eq 1 ]] && grep -q "^cannot write $work/none/card.docx" "$work/err" ||
    fail "an unwritable card: $(cat "$work/err")"
  ;;
empty)
  # A plot whose 氮, 磷 and 钾 all read as 0 stops, in formula and in batch,
  # and gets no documents; a plot with one of them is computed, and without a
  # place its report says so in its name.
  printf '{"data_bank_file": "%s", "input": {"soil": {"省": "山东省", "氮": "", "磷": "未测", "钾": 0, "pH": 6.2}}}' \
    "$bank" >"$work/empty.json"
  "$cli" formula "$work/empty.json" --docx "$work/empty.docx" --card "$work/card.docx" >"$work/out" 2>&1
  [[ $? -eq 3 ]] || fail "formula of an empty record: $(cat "$work/out")"
  grep -q '"title": "提醒"' "$work/out" && grep -q '"text": "该地块没有氮、磷、钾化验值，不能配方。"' "$work/out" ||
    fail "the stop: $(cat "$work/out")"
  [[ ! -e $work/empty.docx && ! -e $work/card.docx ]] || fail "documents of an empty record"
  batch "--docx-dir $work/docs --card-dir $work/docs --summary $work/s.xlsx" \
    '{"id": "A", "soil": {"省": "山东省", "pH": 6.2}}' '{"id": "B", "soil": {"钾": 80, "pH": 6.2}}'
  [[ $status -eq 3 ]] || fail "a stopped plot gives 3, not $status"
  head -n 1 "$work/out" | grep -q '^{"id":"A","stop":{"title":"提醒","text":"该地块没有氮、磷、钾化验值，不能配方。","focus":"有效氮"}' ||
    fail "stop line: $(head -n 1 "$work/out")"
  tail -n 1 "$work/out" | grep -q '"空值":\["水解性氮","有效磷"\],"未化验":\["交换性钙","交换性镁",' ||
    fail "blank values: $(tail -n 1 "$work/out")"
  docs=$(cd "$work/docs" && ls | sort | tr '\n' '|')
  [[ $docs == "花生施肥明白卡(精准)(未填地点).docx|花生施肥精准配方及施用方法(未填地点).docx|" ]] || fail "documents: $docs"
  python3 -c 'import sys, zipfile; print(zipfile.ZipFile(sys.argv[1]).read("xl/worksheets/sheet1.xml").decode())' \
    "$work/s.xlsx" | grep -q '该地块没有氮、磷、钾化验值，不能配方。' || fail "the summary's reason"
  ;;
parallel)
  command -v parallel >/dev/null || { echo "skipped: GNU parallel is not installed"; exit 77; }
  # 2,500 plots: every seed record, both formulas, stops and unusable lines.
  awk 'BEGIN {
    for (i = 0; i < 2500; i++) {
      if (i % 97 == 5) print "{\"record\": " i "}"
      else if (i % 89 == 3) print "not json"
      else if (i % 13 == 0) print "{\"id\": " i ", \"record\": " i % 12 ", \"目标产量\": \"x\"}"
      else print "{\"id\": " i ", \"record\": " i % 12 ", \"button_index\": " i % 2 ", \"目标产量\": " 300 + i % 300 "}"
    }
  }' >"$work/in"
  "$cli" batch --bank "$bank" <"$work/in" >"$work/one" 2>/dev/null
  parallel --will-cite --pipe --keep-order -N 1000 "$cli" batch --bank "'$bank'" \
    <"$work/in" >"$work/many" 2>/dev/null
  [[ $(wc -l <"$work/one") -eq 2500 ]] || fail "one process: $(wc -l <"$work/one") lines"
  cmp "$work/one" "$work/many" || fail "parallel output differs from one process"
  ;;
esac
echo ok
