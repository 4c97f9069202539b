#!/usr/bin/env bash
# ardavel-cli's manners: --help and -h print the usage on standard output and
# exit 0, also after each command; --version prints the version; wrong
# arguments print the usage on standard error and exit 2. Every command of
# the usage has its entry in the manual page.
#   usage_test.sh ARDAVEL_CLI MANUAL_PAGE
set -uo pipefail
cli=$1
manual=$2
failures=0
out=$(mktemp)
err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT

# check STATUS STREAM PATTERN ARGUMENTS...: the exit status, a line of
# STREAM (stdout or stderr) matching PATTERN, and nothing on the other one.
check() {
  local status=$1 stream=$2 pattern=$3
  shift 3
  "$cli" "$@" >"$out" 2>"$err" </dev/null
  local code=$? shown=$out other=$err
  [[ $stream == stderr ]] && shown=$err other=$out
  if [[ $code -ne $status ]] || ! grep -qE -- "$pattern" "$shown" || [[ -s $other ]]; then
    echo "FAIL: ardavel-cli $* gave status $code (want $status); $stream should match '$pattern'" \
         "and the other stream be empty"
    echo "--- standard output:"; cat "$out"
    echo "--- standard error:"; cat "$err"
    failures=$((failures + 1))
  fi
}

check 0 stdout '^usage: ardavel-cli COMMAND' --help
check 0 stdout '^usage: ardavel-cli COMMAND' -h
check 0 stdout '^ardavel-cli \(花生Ardavel\) [0-9]+\.[0-9]+' --version

"$cli" --help >"$out"
commands=$(sed -n '/^commands:/,/^$/s/^  \([a-z][a-z-]*\) .*/\1/p' "$out")
[[ -n $commands ]] || { echo "FAIL: the usage lists no commands"; failures=$((failures + 1)); }
for command in $commands; do
  check 0 stdout "^usage: ardavel-cli $command( |\$)" "$command" --help
  check 0 stdout "^usage: ardavel-cli $command( |\$)" "$command" -h
  if ! grep -qE "^(\.BI? |\\\\fB)$command( |\\\\)" "$manual"; then
    echo "FAIL: the manual page has no entry for $command"
    failures=$((failures + 1))
  fi
done

check 2 stderr '^usage: ardavel-cli COMMAND'
check 2 stderr '^usage: ardavel-cli COMMAND' --verbose
check 2 stderr '^ardavel-cli: unknown command "frobnicate"' frobnicate
check 2 stderr '^usage: ardavel-cli import FILE' import
check 2 stderr '^usage: ardavel-cli import FILE' import a.csv b.csv
check 2 stderr '^usage: ardavel-cli formula ' formula a.json b.json
check 2 stderr '^usage: ardavel-cli formula ' formula a.json --docx
check 2 stderr '^usage: ardavel-cli export ' export bank.txt
check 2 stderr '^usage: ardavel-cli batch ' batch lines.jsonl

if [[ $failures -gt 0 ]]; then
  echo "$failures failed"
  exit 1
fi
echo "usage and exit statuses as expected"
