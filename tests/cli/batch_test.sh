#!/usr/bin/env bash
# ardavel-cli batch from outside: exit statuses and standard error, the
# farmer's cards of batch and formula, and the same output whether one
# process reads all lines or GNU parallel splits them over several.
#   batch_test.sh CLI SOURCE_DIR status|cards|parallel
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
  batch "--docx-dir $work/docs --card-dir $work/docs" '{"record": 0}' '{"record": 0, "button_index": 1}' \
    '{"record": 1, "目标产量": "x"}'
  [[ $status -eq 3 ]] || fail "a stop among cards gives 3, not $status"
  cards=$(cd "$work/docs" && ls | grep 施肥明白卡 | sort | tr '\n' '|')
  [[ $cards == "花生施肥明白卡(山东省临沂市莒南县大店镇前岭村岭地1号) (2).docx|花生施肥明白卡(山东省临沂市莒南县大店镇前岭村岭地1号).docx|" ]] ||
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
