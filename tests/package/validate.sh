#!/usr/bin/env bash
# The files that make the program a desktop program pass their validators:
# the desktop entry, the AppStream metadata and the manual pages.
#   validate.sh PACKAGING_FOLDER
set -euo pipefail
folder=$1
desktop-file-validate "$folder/org.ardavel.Ardavel.desktop"
appstreamcli validate --no-net "$folder/org.ardavel.Ardavel.metainfo.xml"
for page in "$folder"/*.1; do
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
  if [[ -n $warnings ]]; then
    echo "$page:"; echo "$warnings"
    exit 1
  fi
done
echo "desktop entry, AppStream metadata and manual pages valid"
