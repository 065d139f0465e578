#!/bin/sh
# Installs the Debian packages of the lists named on the command line when they are missing; without a name,
# of every list. The lists live in scripts/deps/<name>.txt, one file per area, one package per line ('#'
# starts a comment); each make target names the lists of what it builds and runs (see the Makefile).
# As root it runs apt-get; otherwise it prints the command to run and fails.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
if [ $# -eq 0 ]; then
    set -- $(cd "$here/deps" && ls *.txt | sed 's/\.txt$//')
fi
files=""
for list in "$@"; do
    if [ ! -f "$here/deps/$list.txt" ]; then
        echo "install-deps: no package list $list (scripts/deps/$list.txt)" >&2
        exit 2
    fi
    files="$files $here/deps/$list.txt"
done
# shellcheck disable=SC2086
wanted=$(cat $files | sed 's/#.*//' | tr -s ' \t' '\n\n' | grep -v '^$' | sort -u)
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
