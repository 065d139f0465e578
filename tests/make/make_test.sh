#!/bin/sh
# make_test.sh MAKE SOURCE_DIR FRESH_TREE
# Dry runs of the Makefile's targets (nothing is built or installed): make demo needs only the package lists
# of what it builds and configures a new tree without the dialog, the tests and the benchmarks; make test
# installs what the tests need; the jobs follow make's own -j. FRESH_TREE is a folder that holds no tree.
set -u
make=$1
src=$2
fresh=$3
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
# A dry run as a user starts it: no make above it whose flags would be inherited.
dry() {
    env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL -u JOBS "$@" RELEASE="$fresh" --no-print-directory -n -C "$src" 2>&1
}
# The packages of the lists an install-deps.sh line of a dry run names.
packages() {
    for list in $(printf '%s\n' "$1" | sed -n 's/^scripts\/install-deps\.sh//p'); do
        sed 's/#.*//' "$src/scripts/deps/$list.txt"
    done | tr -s ' \t' '\n\n' | grep -v '^$' | sort -u
}

rm -rf "$fresh"
demo=$(dry "$make" demo)
lists=$(printf '%s\n' "$demo" | grep '^scripts/install-deps\.sh')
[ "$lists" = "scripts/install-deps.sh build mavo2qx imaging gdi" ] || fail "make demo installs: $lists"
demo_packages=$(packages "$lists")
for unwanted in qt6-base-dev wine wine64 g++-mingw-w64-x86-64 libgtest-dev libbenchmark-dev chromium-headless-shell \
    xvfb strace valgrind imagemagick; do
    printf '%s\n' "$demo_packages" | grep -qx -- "$unwanted" && fail "make demo needs $unwanted"
done
for wanted in g++ cmake ninja-build libpugixml-dev liblog4cplus-dev libfreetype-dev libpng-dev; do
    printf '%s\n' "$demo_packages" | grep -qx -- "$wanted" || fail "make demo does not install $wanted"
done
printf '%s\n' "$demo" | grep -q -- '-DMAVO_BUILD_GUI=OFF -DMAVO_BUILD_TESTS=OFF -DMAVO_BUILD_BENCHMARKS=OFF' ||
    fail "make demo configures a new tree with the dialog, the tests or the benchmarks: $demo"

test_lists=$(dry "$make" test | grep '^scripts/install-deps\.sh' | head -n 1)
test_packages=$(packages "$test_lists")
for wanted in qt6-base-dev libgtest-dev strace chromium-headless-shell xvfb imagemagick desktop-file-utils; do
    printf '%s\n' "$test_packages" | grep -qx -- "$wanted" || fail "make test does not install $wanted"
done
install_lists=$(dry "$make" install | grep '^scripts/install-deps\.sh')
printf '%s\n' "$(packages "$install_lists")" | grep -qx qt6-base-dev || fail "make install does not install Qt"

# The number of jobs of the build: make's -j, given on its command line or in MAKEFLAGS, else one per
# processor, and JOBS over both.
jobs_of() {
    printf '%s\n' "$1" | sed -n 's/^cmake --build .* -j \([0-9][0-9]*\) .*/\1/p' | head -n 1
}
[ "$(jobs_of "$(dry "$make" -j3 demo)")" = 3 ] || fail "make -j3 demo: $(dry "$make" -j3 demo)"
[ "$(jobs_of "$(dry env MAKEFLAGS=-j3 "$make" demo)")" = 3 ] || fail "MAKEFLAGS=-j3 make demo"
[ "$(jobs_of "$(dry "$make" -j2 demo JOBS=5)")" = 5 ] || fail "make -j2 demo JOBS=5"
[ "$(jobs_of "$(dry "$make" demo)")" = "$(nproc)" ] || fail "make demo: $(jobs_of "$(dry "$make" demo)") jobs"
[ "$(jobs_of "$(dry "$make" -j demo)")" = "$(nproc)" ] || fail "make -j demo"

[ "$failures" -eq 0 ] || exit 1
echo "makefile_targets: all checks passed"
