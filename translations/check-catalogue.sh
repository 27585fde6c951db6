#!/usr/bin/env bash
# Usage: check-catalogue.sh LUPDATE SOURCE_DIR CATALOGUE.ts
# Fails when the catalogue is behind the sources: a text without a translation (new or changed)
# or a translation whose text is gone. Works on a copy, so the catalogue itself stays as it is.
# Exits 77 (skipped) when lupdate is not installed.
set -euo pipefail

lupdate=$1 sources=$2 catalogue=$3

if [[ ! -x $lupdate ]]; then
    echo "check-catalogue: lupdate not found; skipped" >&2
    exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
copy=$work/$(basename "$catalogue")
cp "$catalogue" "$copy"

"$lupdate" -silent -locations none "$sources" -ts "$copy" >"$work/lupdate.log" 2>&1 || {
    cat "$work/lupdate.log" >&2
    exit 1
}

# Each flagged message is printed whole, so a text over several lines can be recognised.
stale=$(awk '/<message/ { block = "" } { block = block $0 "\n" }
    /<\/message>/ && block ~ /type="(unfinished|vanished|obsolete)"/ { printf "%s", block }' "$copy")
if [[ -n $stale ]]; then
    echo "check-catalogue: $catalogue is out of date; refresh it with lupdate and translate:" >&2
    echo "$stale" >&2
    exit 1
fi
echo "check-catalogue: $(grep -c '<message' "$copy") texts, all translated"
