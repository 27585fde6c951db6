#!/bin/sh
# Validates a desktop entry: fails on errors and warnings, not on hints. Exits 77 (skipped)
# when desktop-file-validate is not installed.
#
#   check-desktop-entry.sh FILE
if ! command -v desktop-file-validate >/dev/null 2>&1; then
    echo "desktop-file-validate not found; skipping"
    exit 77
fi
report=$(desktop-file-validate "$1" 2>&1)
[ -n "$report" ] && printf '%s\n' "$report"
! printf '%s\n' "$report" | grep -qE ': (error|warning): '
