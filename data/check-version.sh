#!/usr/bin/env bash
# Usage: check-version.sh VERSION NEWS METAINFO
# Fails unless the newest release in NEWS and in the AppStream metadata is VERSION (the project's),
# with the same date in both, so the version is set in one place and the others follow it.
set -euo pipefail
version=$1 news=$2 metainfo=$3

news_line=$(grep -m1 -E '^Lumbra [0-9]+\.[0-9]+\.[0-9]+ \([0-9]{4}-[0-9]{2}-[0-9]{2}\)$' "$news" || true)
release_line=$(grep -m1 -E '<release ' "$metainfo" || true)
news_version=$(sed -E 's/^Lumbra ([^ ]+) .*/\1/' <<<"$news_line")
news_date=$(sed -E 's/.*\((.*)\)$/\1/' <<<"$news_line")
release_version=$(sed -nE 's/.* version="([^"]*)".*/\1/p' <<<"$release_line")
release_date=$(sed -nE 's/.* date="([^"]*)".*/\1/p' <<<"$release_line")

status=0
if [[ $news_version != "$version" ]]; then
    echo "check-version: the newest release in $news is '${news_version}', the project is $version" >&2
    status=1
fi
if [[ $release_version != "$version" ]]; then
    echo "check-version: the newest release in $metainfo is '${release_version}', the project is $version" >&2
    status=1
fi
if [[ $news_date != "$release_date" ]]; then
    echo "check-version: $news dates the release '${news_date}', $metainfo '${release_date}'" >&2
    status=1
fi
exit $status
