#!/usr/bin/env bash
# The Debian package as a user gets it: scripts/package builds it (lintian
# finds no errors), it is unpacked into a temporary root, its command line
# computes a formula on the packaged seed data, and its program starts
# offscreen from another folder and finds its files, picture included.
#   package_test.sh SOURCE_DIR BUILD_DIR VERSION
set -euo pipefail
source=$1
build=$2
version=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

ARDAVEL_PACKAGE_BUILD=$build bash "$source/scripts/package" "$work/out"
deb=$work/out/ardavel_${version}_amd64.deb
[[ -f $deb ]] || fail "no $(basename "$deb"): $(ls "$work/out")"

depends=$(dpkg-deb -f "$deb" Depends)
for wanted in libqt6widgets6 libgdal libdeflate0 libc6 fonts-noto-cjk qt6-translations-l10n; do
  grep -q "$wanted" <<<"$depends" || fail "Depends lacks $wanted: $depends"
done

root=$work/root
dpkg-deb -x "$deb" "$root"
root=$(cd "$root" && pwd -P)
share=$root/usr/share
for file in usr/bin/ardavel usr/bin/ardavel-cli \
    "usr/share/ardavel/data_bank_施肥(begin).txt" usr/share/ardavel/tb.ico \
    usr/share/ardavel/花生.JPG usr/share/ardavel/Tolvane帮助.docx \
    usr/share/ardavel/作物营养特点和施肥原理.docx usr/share/ardavel/养分分级.json \
    usr/share/applications/org.ardavel.Ardavel.desktop \
    usr/share/metainfo/org.ardavel.Ardavel.metainfo.xml \
    usr/share/man/man1/ardavel.1.gz usr/share/man/man1/ardavel-cli.1.gz \
    usr/share/doc/ardavel/copyright usr/share/doc/ardavel/changelog.gz; do
  [[ -f $root/$file ]] || fail "the package has no /$file"
done
for size in 16 32 48 64 128 256; do
  icon=$share/icons/hicolor/${size}x${size}/apps/org.ardavel.Ardavel.png
  [[ -f $icon ]] || fail "no ${size}x${size} icon"
  [[ $(identify -format '%wx%h' "$icon") == "${size}x${size}" ]] || fail "$icon is not ${size}x${size}"
done
desktop-file-validate "$share/applications/org.ardavel.Ardavel.desktop"
appstreamcli validate --no-net "$share/metainfo/org.ardavel.Ardavel.metainfo.xml"

# The command line, started from elsewhere, on the packaged seed data.
cd "$work"
cat >formula.json <<JSON
{"data_bank_file": "$share/ardavel/data_bank_施肥(begin).txt",
 "input": {"record": 5, "button_index": 1, "目标产量": "450"}}
JSON
"$root/usr/bin/ardavel-cli" formula formula.json --docx report.docx >formula-out.json ||
  fail "ardavel-cli formula exited with $?"
grep -q '"formula": "快捷配方"' formula-out.json || fail "no quick formula: $(head -c 400 formula-out.json)"
[[ $(head -c 2 report.docx) == PK ]] || fail "no report document written"
# The summary grades with the installed grading file.
"$root/usr/bin/ardavel-cli" summary --bank "$share/ardavel/data_bank_施肥(begin).txt" \
  >summary-out.json 2>summary-err.txt || fail "ardavel-cli summary exited with $?"
[[ -s summary-err.txt ]] && fail "summary: $(cat summary-err.txt)"
grep -q '"grades": \[$' summary-out.json || fail "no grades: $(head -c 400 summary-out.json)"

# The program, offscreen with a fresh home folder, to the shown start window.
mkdir home
status=0
(cd / && HOME=$work/home QT_QPA_PLATFORM=offscreen "$root/usr/bin/ardavel" --check-start) \
  >start.txt || status=$?
cat start.txt
[[ $status -eq 0 ]] || fail "the program did not find everything it reads (status $status)"
grep -qxF "installation folder: $share/ardavel" start.txt || fail "wrong installation folder"
grep -q '^picture: found' start.txt || fail "no picture"
echo "package $(basename "$deb") built, unpacked and run"
