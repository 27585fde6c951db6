#!/bin/sh
# Validates an AppStream metainfo file offline: fails on errors and warnings. Exits 77
# (skipped) when appstreamcli is not installed.
#
#   check-metainfo.sh FILE
if ! command -v appstreamcli >/dev/null 2>&1; then
    echo "appstreamcli not found; skipping"
    exit 77
fi
# The component id is the plain desktop file name, not a reverse domain name: the program has
# no domain of its own to name it by. That is allowed, but the validator warns about it.
exec appstreamcli validate --no-net --pedantic --override cid-desktopapp-is-not-rdns=info "$1"
