#!/bin/sh
# Validates an AppStream metainfo file offline: fails on errors and warnings. Exits 77
# (skipped) when appstreamcli is not installed.
#
#   check-metainfo.sh FILE
if ! command -v appstreamcli >/dev/null 2>&1; then
    echo "appstreamcli not found; skipping"
    exit 77
fi
exec appstreamcli validate --no-net --pedantic "$1"
