#!/usr/bin/env bash
# Usage: check-man-page.sh MADE.1 KEPT.1
# Fails when the man page kept in the sources for cross builds differs from the one this build made
# (help2man's own comment line, which names its version, and the month in the title line, when the
# page was made, are left out of the comparison).
set -euo pipefail
made=$1 kept=$2
body() { grep -v '^\.\\" DO NOT MODIFY' "$1" | sed 's/^\(\.TH [^ ]* "[^"]*" \)"[^"]*"/\1/'; }
if ! diff -u <(body "$kept") <(body "$made"); then
    echo "check-man-page: $kept is out of date; copy $made over it" >&2
    exit 1
fi
