#!/usr/bin/env bash
# ardavel-cli on hostile input: a table of command lines, each with its exit
# status, a part of its standard error and of its standard output, and the
# files it may write (none: nothing in the folder changes); then the lines of
# a batch whatever their length and ending, an interrupted batch, and the
# leftovers of interrupted runs.
#   hostile_commands_test.sh CLI SOURCE_DIR
set -uo pipefail
cli=$1
src=$2
bank="$src/data/data_bank_施肥(begin).txt"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
mkdir "$work/w"
cd "$work/w" || exit 1

# Banks: crop needs of 1e60 kg (needs no grade can serve), nitrogen and
# phosphorus near the largest number, and a record whose place is 10 MB.
python3 - "$bank" <<'EOF' || fail "fixtures"
import json, sys
def bank():
    return json.load(open(sys.argv[1], encoding="utf-8"))
b = bank()
for k in ("氮(N)", "磷(P₂O₅)", "钾(K₂O)"):
    b["作物养分"]["花生"][k] = 1e60
json.dump(b, open("need.txt", "w", encoding="utf-8"), ensure_ascii=False)
b = bank()
for r in b["土壤养分"]:
    r["氮"], r["磷"] = 1e308, 1.7e308
json.dump(b, open("big.txt", "w", encoding="utf-8"), ensure_ascii=False)
b = bank()
b["土壤养分"][0]["地块"] = "长" * 3_500_000
json.dump(b, open("long.txt", "w", encoding="utf-8"), ensure_ascii=False)
json.dump({"data_bank_file": sys.argv[1], "input": {"record": 0}}, open("one.json", "w"))
open("src.md", "w").write("# 标题\n\n正文\n")
open("yield.jsonl", "w").write('{"record":1,"目标产量":1e50}\n')
open("two.jsonl", "w").write('{"record":1}\n{"record":2}\n')
open("zero.jsonl", "w").write('{"record":0}\n')
open("stops.jsonl", "w").write('{"record":1,"目标产量":"x"}\nx\n{"record":2,"目标产量":"x"}\n')
open("box.jsonl", "w").write('{"record":0,"boxes":{"%s":{}}}\n' % ("框" * 300_000))
open("id.jsonl", "w").write('{"record":0,"id":"%s"}\n' % ("i" * 40_000))
EOF
long_name=$(printf 'x%.0s' $(seq 100000))

# What is in the folder: names, kinds, sizes, times and contents.
snapshot() {
  find . -mindepth 1 -printf '%p %y %s %T@ ' \
    -exec sh -c '[ -f "$1" ] && [ ! -L "$1" ] && sha1sum <"$1" | cut -c1-40 || echo' sh {} \; | sort
}

# check EXIT ERR OUT WRITES COMMAND...: runs the command in the folder and
# checks its exit status, that its standard error holds ERR and its output
# OUT ("" for anything), that no line of standard error quotes more than a
# few hundred characters, and that nothing changed but the paths of WRITES
# ("-": none), which are then removed.
check() {
  local want=$1 err=$2 out=$3 writes=$4
  shift 4
  local before after
  before=$(snapshot)
  "$cli" "$@" </dev/null >"$work/out" 2>"$work/err"
  local status=$?
  local what
  what=$(echo "$*" | cut -c1-100)
  [[ $status -eq $want ]] || fail "$what: exit $status, not $want: $(head -c 600 "$work/err")"
  [[ -z $err ]] || grep -qF -- "$err" "$work/err" || fail "$what: no '$err' in: $(head -c 600 "$work/err")"
  [[ -z $out ]] || grep -qF -- "$out" "$work/out" || fail "$what: no '$out' in: $(head -c 600 "$work/out")"
  [[ $(awk '{ print length($0) }' "$work/err" | sort -n | tail -n 1) -le 700 ]] ||
    fail "$what: a line of standard error is too long"
  if [[ $writes != - ]]; then
    for path in $writes; do [[ -e $path ]] || fail "$what: $path not written"; done
    after=$(snapshot | grep -v -E "^\./($(echo "$writes" | tr ' ' '|'))[ /]")
    [[ $after == "$(echo "$before" | grep -v -E "^\./($(echo "$writes" | tr ' ' '|'))[ /]")" ]] ||
      fail "$what: more changed than $writes"
    cp -r $writes "$work/" && rm -rf $writes
  else
    [[ $(snapshot) == "$before" ]] || fail "$what: files changed"
  fi
}

# Regional: all plots stopped (the yield refused), and needs that no grade
# can serve: the reasons, the plots' JSON ("grade": null), exit 1, nothing
# written whatever the output options.
for output in "--xlsx r.xlsx" "--docx r.docx" "--card-dir cards" "--cards-file c.docx"; do
  check 1 "目标产量应在0到1500公斤/亩之间（1个）" '"stop"' - regional yield.jsonl --bank "$bank" $output
  check 1 "超出计算范围" '"grade": null' - regional two.jsonl --bank need.txt $output
done
check 1 "配方停止 2个：" '"error": "not valid JSON"' - regional stops.jsonl --bank "$bank" --docx r.docx
grep -q '^无法读取 1个：$' "$work/err" || fail "regional: the unreadable kind: $(cat "$work/err")"

# An empty name for any output (or the data bank) is wrong arguments.
check 2 "--summary: an empty name" "" - batch zero.jsonl --bank "$bank" --summary ''
check 2 "--docx-dir: an empty name" "" - batch zero.jsonl --bank "$bank" --docx-dir ''
check 2 "--card-dir: an empty name" "" - batch zero.jsonl --bank "$bank" --card-dir ''
check 2 "--bank: an empty name" "" - batch zero.jsonl --bank ''
check 2 "--docx: an empty name" "" - regional zero.jsonl --bank "$bank" --docx ''
check 2 "--xlsx: an empty name" "" - regional zero.jsonl --bank "$bank" --xlsx ''
check 2 "--card-dir: an empty name" "" - regional zero.jsonl --bank "$bank" --card-dir ''
check 2 "--cards-file: an empty name" "" - batch zero.jsonl --bank "$bank" --cards-file ''
check 2 "--cards-file: an empty name" "" - regional zero.jsonl --bank "$bank" --cards-file ''
check 2 "--docx: an empty name" "" - summary --bank "$bank" --docx ''
check 2 "--xlsx: an empty name" "" - summary --bank "$bank" --xlsx ''
check 2 "OUT.xlsx: an empty name" "" - export "$bank" ''
check 2 "--docx: an empty name" "" - formula one.json --docx ''
check 2 "--card: an empty name" "" - formula one.json --card ''
check 2 "OUT: an empty name" "" - document src.md ''
check 2 "OUTPUT: an empty name" "" - format "$bank" ''

# Values near the largest number: statistics, never "inf" or "nan".
check 0 "" '"mean": 1e+308' "s.docx s.xlsx" summary --bank big.txt --docx s.docx --xlsx s.xlsx
python3 - "$work/s.docx" "$work/s.xlsx" <<'EOF' || fail "inf or nan in the summary's files"
import re, sys, zipfile
for name in sys.argv[1:]:
    with zipfile.ZipFile(name) as z:
        for part in z.namelist():
            text = z.read(part).decode("utf-8", "replace")
            shown = " ".join(re.findall(r"<(?:w:t|v|t)[^>]*>([^<]*)<", text))
            assert not re.search(r"(?i)\b-?(inf|nan)\b", shown), (name, part)
EOF

# A place of 10 MB and an id of 40,000 characters: reports and cards named
# within a file name's bytes, the workbooks written with the cells cut.
check 0 "" "" "d" batch zero.jsonl --bank long.txt --docx-dir d --card-dir d
check 0 "1 个单元格的文字超过 Excel 每格 32767 个字符的上限" "" "s.xlsx" \
  batch id.jsonl --bank "$bank" --summary s.xlsx
check 0 "个单元格的文字超过" "" "e.xlsx" export long.txt e.xlsx
check 0 "个单元格的文字超过" "" "r.xlsx c" regional zero.jsonl --bank long.txt --xlsx r.xlsx --card-dir c
[[ $(grep -c "单元格" "$work/err") -eq 1 ]] || fail "the cut cells are told once: $(cat "$work/err")"
python3 - "$work" <<'EOF' || fail "long names and cells"
import os, sys, zipfile
work = sys.argv[1]
names = os.listdir(os.path.join(work, "d")) + os.listdir(os.path.join(work, "c"))
assert len(names) == 3, names
for name in names:
    assert len(name.encode()) <= 255 and name.endswith(".docx"), name
    assert "山东省临沂市莒南县大店镇前岭村长长" in name, name
for book in ("s.xlsx", "e.xlsx", "r.xlsx"):
    sheet = zipfile.ZipFile(os.path.join(work, book)).read("xl/worksheets/sheet1.xml").decode()
    assert "…(已截断)</t>" in sheet, book
EOF

# Messages quote at most 200 characters of what they were given.
check 1 "无法读取xxxxxxxxxx" "" - batch zero.jsonl --bank "$long_name"
check 2 "unknown option --xxxx" "" - regional zero.jsonl --bank "$bank" "--$long_name"
check 1 '"boxes" has no box "框框' '"error"' - batch box.jsonl --bank "$bank"

# Every line of a batch gets one result line: the last one without a line
# break too, at exactly 1 MiB and beyond, after a shorter one, with "\r\n".
mib=1048576
for line_case in "$mib::0:1" "$((mib + 1))::1:1" "$((2 * mib))::1:1" "$((2 * mib)):short:1:2" \
            "$mib:crlf:0:1" "$((mib + 1)):crlf:1:1" "$mib:lf:0:1" "$((mib + 1)):lf:1:1"; do
  IFS=: read -r size how want lines <<<"$line_case"
  python3 - "$size" "$how" <<'EOF' >"$work/in" || fail "line fixture"
import sys
size, how = int(sys.argv[1]), sys.argv[2]
head = '{"record":0,"id":"'
line = head + "x" * (size - len(head) - 2) + '"}'
sys.stdout.write({"short": '{"record":1}\n' + line, "crlf": line + "\r\n", "lf": line + "\n"}.get(how, line))
EOF
  "$cli" batch "$work/in" --bank "$bank" >"$work/out" 2>"$work/err"
  status=$?
  [[ $status -eq $want && $(wc -l <"$work/out") -eq $lines ]] ||
    fail "a line of $size bytes ($how): exit $status, $(wc -l <"$work/out") lines"
  if [[ $want -eq 1 ]]; then grep -q "longer than $mib bytes" "$work/err" || fail "$size: $(cat "$work/err")"; fi
done

# Interrupted while the summary is being written: its temporary files
# removed, exit 130 (SIGINT) or 143 (SIGTERM), no workbook. Job control
# lets the background batch take SIGINT.
for signal in INT TERM; do
  rm -f "$work/fifo" && mkfifo "$work/fifo"
  before=$(snapshot)
  set -m
  "$cli" batch --bank "$bank" --summary s.xlsx --docx-dir docs <"$work/fifo" >/dev/null 2>&1 &
  pid=$!
  set +m
  exec 3>"$work/fifo"
  echo '{"record": 0}' >&3
  for _ in $(seq 100); do ls -A | grep -q '^\.s\.xlsx\.tmp-' && break; sleep 0.1; done
  ls -A | grep -q '^\.s\.xlsx\.tmp-' || fail "$signal: no temporary file to remove"
  kill -s "$signal" "$pid"
  wait "$pid"
  status=$?
  exec 3>&-
  [[ $status -eq $([[ $signal == INT ]] && echo 130 || echo 143) ]] || fail "$signal: exit $status"
  [[ -z $(ls -A | grep '\.tmp-') && ! -e s.xlsx ]] || fail "$signal: left $(ls -A)"
  rm -rf docs
  [[ $(snapshot) == "$before" ]] || fail "$signal: files changed"
done

# A later run removes the leftovers older than an hour that are named as
# the program's temporary files, in every folder it writes to, and keeps
# the rest: younger ones, other names, links.
mkdir -p docs
touch -d '2 hours ago' .s.xlsx.tmp-abc123 docs/.x.docx.tmp-Zz9yY8
touch .new.xlsx.tmp-abc123 .other.txt
touch -d '2 hours ago' .keep.tmp-abc12 .keep.xlsx.tmp-abc1234
ln -s /etc/passwd .link.tmp-abcdef && touch -h -d '3 hours ago' .link.tmp-abcdef
"$cli" batch zero.jsonl --bank "$bank" --summary s.xlsx --docx-dir docs >/dev/null 2>&1 ||
  fail "the batch over leftovers"
[[ ! -e .s.xlsx.tmp-abc123 && ! -e docs/.x.docx.tmp-Zz9yY8 ]] || fail "old leftovers kept"
for kept in .new.xlsx.tmp-abc123 .other.txt .keep.tmp-abc12 .keep.xlsx.tmp-abc1234 .link.tmp-abcdef; do
  [[ -e $kept || -L $kept ]] || fail "$kept removed"
done
echo ok
