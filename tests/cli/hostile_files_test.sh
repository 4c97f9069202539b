#!/usr/bin/env bash
# ardavel-cli against hostile files: an output that names one of the
# command's inputs, outputs over pipes, devices, folders and links, inputs
# that are no regular file or too large, data banks that hold no JSON, and
# running out of memory. Each case: the command, its exit status, a part of
# its message, and that no file in the working folder changed.
#   hostile_files_test.sh CLI SOURCE_DIR
set -uo pipefail
cli=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
seed="$2/data/data_bank_施肥(begin).txt"
work=$(mktemp -d)      # the files the commands are given
streams=$(mktemp -d)   # what they print, apart from them
trap 'rm -rf "$work" "$streams"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

cd "$work"
cp "$seed" b.txt
ln -s b.txt lb
cp "$2/data/养分分级.json" g.json
printf '{"record": 0}\n' >in.jsonl
printf '{"data_bank_file": "%s", "input": {"record": 0}}' "$work/b.txt" >doc.json
printf '{"data_bank_file": "%s", "input": {"record": 0}}' "$work/fifo" >doc-fifo.json
printf '{"data_bank_file": "%s", "input": {"record": 0}}' "$work/cut.txt" >doc-cut.json
cp "$2/tests/data/import/soil-table.csv" soil.csv
printf '# 标题\n\n一段文字。\n' >doc.md
: >nothing
mkfifo fifo
ln -s fifo fifo-link
mkdir folder
ln -s /dev/zero zero.csv
ln -s /dev/zero zero.txt
: >empty.txt
head -c 1000 b.txt >cut.txt
printf '{"\xbb\xa8": 1}' >gbk.txt
# Files larger than their kind takes, sparse: nothing is written to them.
truncate -s $(((2 << 30) + 1)) huge.txt
truncate -s $(((64 << 20) + 1)) huge.json
truncate -s $(((16 << 20) + 1)) huge.md
# A device of the test's own (as root only): never the system's /dev/null.
device=""
if [[ $(id -u) -eq 0 ]] && mknod dev c 1 3 2>"$streams/err"; then device=dev; fi

# Everything in the folder: kind, inode, size and time, and the content of
# the small files (the large ones are sparse and stay empty).
snapshot() {
  find "$work" -mindepth 1 -printf '%P %y %i %s %T@\n' | sort
  find "$work" -mindepth 1 -type f -size -1M -exec md5sum {} + | sort
}

# check STATUS FRAGMENT ARGUMENTS...: runs the command (standard input from
# $stdin, else an empty file) and checks its status, its standard error and
# the folder.
check() {
  local expected=$1 fragment=$2
  shift 2
  local before after status
  before=$(snapshot)
  timeout 30 "$cli" "$@" <"${stdin:-$work/nothing}" >"$streams/out" 2>"$streams/err"
  status=$?
  after=$(snapshot)
  local what="ardavel-cli $*${stdin:+ <$(basename "$stdin")}"
  [[ $status -eq $expected ]] || fail "$what: exit $status, not $expected: $(head -c 400 "$streams/err")"
  grep -qF -- "$fragment" "$streams/err" || fail "$what: no \"$fragment\" in: $(head -c 400 "$streams/err")"
  [[ $before == "$after" ]] || fail "$what changed files: $(diff <(echo "$before") <(echo "$after") | head -5)"
}

same="is the same file as"
# An output that names an input: exit 2, nothing written.
check 2 "OUT.xlsx b.txt $same BANK_FILE b.txt" export b.txt b.txt
check 2 "OUT.xlsx lb $same BANK_FILE b.txt" export b.txt lb
check 2 "OUTPUT b.txt $same INPUT lb" format lb b.txt
check 2 "OUT doc.md $same SOURCE doc.md" document doc.md doc.md
check 2 "--docx doc.json $same INPUT doc.json" formula doc.json --docx doc.json
check 2 "--card b.txt $same data_bank_file" formula doc.json --card b.txt
stdin=$work/doc.json check 2 "--docx lb $same data_bank_file $work/b.txt" formula --docx lb
stdin=$work/doc.json check 2 "--docx doc.json $same INPUT (standard input)" formula - --docx doc.json
check 2 "--summary b.txt $same --bank b.txt" batch in.jsonl --bank b.txt --summary b.txt
check 2 "--summary in.jsonl $same INPUT in.jsonl" batch in.jsonl --bank b.txt --summary in.jsonl
stdin=$work/in.jsonl check 2 "--summary in.jsonl $same INPUT (standard input)" batch --bank b.txt --summary in.jsonl
check 2 "--card-dir lb $same --bank b.txt" batch in.jsonl --bank b.txt --card-dir lb
check 2 "--docx b.txt $same --bank b.txt" regional in.jsonl --bank b.txt --docx b.txt
check 2 "--xlsx in.jsonl $same INPUT in.jsonl" regional in.jsonl --bank b.txt --xlsx in.jsonl
check 2 "--card-dir in.jsonl $same INPUT in.jsonl" regional in.jsonl --bank b.txt --card-dir in.jsonl
check 2 "--cards-file b.txt $same --bank b.txt" batch in.jsonl --bank b.txt --cards-file b.txt
check 2 "--cards-file lb $same --bank b.txt" regional in.jsonl --bank b.txt --cards-file lb
check 2 "--xlsx b.txt $same --bank b.txt" summary --bank b.txt --xlsx b.txt
check 2 "--docx g.json $same --grades g.json" summary --bank b.txt --grades g.json --docx g.json

# Outputs over what is no regular file: refused with the path and its kind.
pipe="fifo是命名管道，不能写入"
check 1 "$pipe" export b.txt fifo
check 1 "$pipe" format b.txt fifo
check 1 "$pipe" document doc.md fifo
check 1 "$pipe" formula doc.json --docx fifo
check 1 "fifo-link是指向命名管道的符号链接，不能写入" formula doc.json --card fifo-link
check 1 "$pipe" batch in.jsonl --bank b.txt --summary fifo
check 1 "$pipe" regional in.jsonl --bank b.txt --xlsx fifo
check 1 "$pipe" regional in.jsonl --bank b.txt --docx fifo
check 1 "$pipe" batch in.jsonl --bank b.txt --cards-file fifo
check 1 "$pipe" regional in.jsonl --bank b.txt --cards-file fifo
check 1 "$pipe" summary --bank b.txt --docx fifo
check 1 "$pipe" summary --bank b.txt --xlsx fifo
check 1 "folder是文件夹，不能写入" export b.txt folder
if [[ -n $device ]]; then
  check 1 "dev是设备文件，不能写入" export b.txt dev
  check 1 "dev是设备文件，不能写入" summary --bank b.txt --xlsx dev
else
  echo "skipped: no device of its own can be made (not root)"
fi

# Inputs that are no regular file, or too large for their kind: refused
# before they are read (a pipe would wait for a writer, a device never end).
check 4 "它是设备文件，不是普通文件" import zero.csv
check 4 "它是设备文件，不是普通文件" import zero.txt
ln -s fifo pipe.xls
ln -s fifo pipe.xlsx
check 4 "它是命名管道，不是普通文件" import pipe.xls
check 4 "它是命名管道，不是普通文件" import pipe.xlsx
check 1 "fifo是命名管道，不能读取" batch in.jsonl --bank fifo
check 1 "fifo是命名管道，不能读取" batch fifo --bank b.txt
check 1 "fifo是命名管道，不能读取" regional fifo --bank b.txt
check 1 "zero.csv是指向设备文件的符号链接，不能读取" export zero.csv out.xlsx
check 1 "fifo-link是指向命名管道的符号链接，不能读取" format fifo-link
check 1 "$work/fifo是命名管道，不能读取" formula doc-fifo.json
check 1 "fifo是命名管道，不能读取" summary --bank fifo
check 1 "fifo是命名管道，不能读取" import soil.csv --check --bank fifo
check 1 "huge.txt太大，最多读取 2 GiB" format huge.txt
check 1 "huge.txt太大，最多读取 2 GiB" summary --bank huge.txt
check 1 "huge.json太大，最多读取 64 MiB" formula huge.json
check 1 "huge.md太大，最多读取 16 MiB" document huge.md out.docx
head -c $(((64 << 20) + 1)) /dev/zero >"$streams/big-input"
stdin=$streams/big-input check 1 "标准输入太大，最多读取 64 MiB" formula

# A data bank that holds no JSON object is told by its fault.
check 1 "empty.txt: 文件为空" batch in.jsonl --bank empty.txt
check 1 "cut.txt: JSON 在第 1000 字节处中断" regional in.jsonl --bank cut.txt
check 1 "gbk.txt: 不是 UTF-8 编码（第 3 字节）" summary --bank gbk.txt
check 1 "cut.txt: JSON 在第 1000 字节处中断" export cut.txt out.xlsx
check 1 "empty.txt: 文件为空" import soil.csv --check --bank empty.txt
check 1 "cut.txt: JSON 在第 1000 字节处中断" formula doc-cut.json --docx out.docx

# No memory to be had: told in words, exit 1. The sanitizers' allocator
# ends the program itself instead, so only a build without them is tried.
if [[ $(ldd "$cli" 2>&1) == *libasan* ]]; then
  echo "skipped: out of memory (a sanitized build)"
else
  { printf '"'; head -c $((96 << 20)) /dev/zero | tr '\0' a; printf '"'; } >long.json
  # The least address space the command starts in, and then a little more.
  limit=$(for kb in $(seq 100000 20000 2000000); do
    if (ulimit -v "$kb"; "$cli" format b.txt >"$streams/out" 2>&1); then echo "$kb"; break; fi
  done)
  if [[ -z $limit ]]; then
    fail "format does not run within 2 GB of address space"
  else
    check_limited() { (ulimit -v $((limit + 65536)); check "$@"; exit $failures); }
    check_limited 1 "内存不足：" format long.json || failures=$((failures + 1))
  fi
fi

[[ $failures -eq 0 ]] || { echo "$failures cases failed"; exit 1; }
echo "all cases passed"
