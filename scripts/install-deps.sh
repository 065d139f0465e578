#!/bin/sh
# Installs the Debian packages the build and the tests need, when they are missing.
# The lists live in scripts/deps/*.txt, one file per area, one package per line ('#' starts a comment).
# As root it runs apt-get; otherwise it prints the command to run and fails.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
wanted=$(cat "$here"/deps/*.txt | sed 's/#.*//' | tr -s ' \t' '\n\n' | grep -v '^$' | sort -u)
missing=""
for pkg in $wanted; do
    status=$(dpkg-query -W -f='${db:Status-Status}' "$pkg" 2>/dev/null || true)
    [ "$status" = "installed" ] || missing="$missing $pkg"
done
[ -z "$missing" ] && exit 0
echo "install-deps: missing:$missing" >&2
if [ "$(id -u)" -ne 0 ]; then
    echo "install-deps: run as root: apt-get install -y --no-install-recommends$missing" >&2
    exit 1
fi
export DEBIAN_FRONTEND=noninteractive
# A fresh machine has no package lists yet; an update is also what a stale mirror needs.
apt-get update -q >/dev/null || apt-get update
# shellcheck disable=SC2086
apt-get install -y -q --no-install-recommends $missing
