#!/usr/bin/env bash
# Regenerates the spreadsheet fixtures of the import tests from their CSV
# sources with LibreOffice Calc (Debian package libreoffice-calc):
#   tests/data/import/make-fixtures.sh
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Comma separated, double quotes, UTF-8 (76), from line 1.
filter='CSV:44,34,76,1'
for source in soil-table column-b cell-kinds; do
  for kind in xlsx xls; do
    case $kind in
      xlsx) target='xlsx:Calc MS Excel 2007 XML' ;;
      xls) target='xls:MS Excel 97' ;;
    esac
    libreoffice --headless -env:UserInstallation=file://"$work"/profile \
      --infilter="$filter" --convert-to "$target" --outdir "$work" "$here/$source.csv" >/dev/null
    cp "$work/$source.$kind" "$here/$source.$kind"
  done
done
