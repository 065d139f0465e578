#!/bin/sh
# The installation as a user makes and uses it: cmake --install of the build tree into a new prefix; the
# installed files checked; the sample project converted by the installed mavo2qx-cli, run from a folder that
# is neither the prefix nor any tree, with no data folder named; and a C program built against the installed
# header and library through the installed pkg-config file, then run.
#
#   install_test.sh BUILD_DIR SOURCE_DIR WORK_DIR C_COMPILER [C_FLAGS]
set -u
build=$1
source=$2
work=$3
cc=$4
cflags=${5:-}

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

rm -rf "$work"
mkdir -p "$work" || exit 1
prefix=$work/prefix
trap 'rm -rf "$work"' EXIT

if ! cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1; then
    cat "$work/install.log" >&2
    echo "FAIL: cmake --install" >&2
    exit 1
fi

# ---- What is installed where
for file in bin/mavo2qx bin/mavo2qx-cli bin/zek-render bin/zek-dump bin/gdi-replay; do
    [ -x "$prefix/$file" ] || fail "$file is missing or not executable"
done
for file in lib/libzekengine.so lib/libmavogdi.so include/zekengine.h lib/pkgconfig/zekengine.pc \
    share/mavo2qx/log4cplus.cfg share/mavo2qx/SoftLang.INI share/mavo2qx/Language/Language.xml \
    share/mavo2qx/PartsMapping.xml share/mavo2qx/HMI_Report/index.html share/mavo2qx/HMI_Report/lang.js \
    share/mavo2qx/Template/CH/Nomal/800_480/HMIProject.qx share/mavo2qx/Template/EN/Nomal/800_480/HMIProject.qx \
    share/applications/mavo2qx.desktop share/icons/hicolor/scalable/apps/mavo2qx.svg \
    share/icons/hicolor/256x256/apps/mavo2qx.png; do
    [ -f "$prefix/$file" ] || fail "$file is missing"
done
# Nothing of the build: no test programs, no static libraries, no build tools.
for stray in $(cd "$prefix" && find . -name '*_test' -o -name '*.a' -o -name 'qx_template_gen'); do
    fail "installed but not part of the product: $stray"
done

# The programs and libraries find their libraries in the prefix, never in the build tree.
for file in bin/mavo2qx bin/mavo2qx-cli bin/zek-render bin/zek-dump bin/gdi-replay lib/libzekengine.so; do
    runpath=$(readelf -d "$prefix/$file" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p')
    [ "$runpath" = '$ORIGIN/../lib' ] || fail "$file: run path '$runpath', not \$ORIGIN/../lib"
    unresolved=$(ldd "$prefix/$file" | grep 'not found')
    [ -z "$unresolved" ] || fail "$file: $unresolved"
    ldd "$prefix/$file" | grep -q "=> $build/lib/" && fail "$file loads a library of the build tree"
done
ldd "$prefix/bin/mavo2qx-cli" | grep -q "libzekengine.so => $prefix/bin/../lib/libzekengine.so" ||
    fail "mavo2qx-cli does not load the installed libzekengine.so: $(ldd "$prefix/bin/mavo2qx-cli" | grep zekengine)"

# The desktop entry starts the installed dialog by name and shows the installed icon.
if command -v desktop-file-validate >/dev/null 2>&1; then
    desktop-file-validate "$prefix/share/applications/mavo2qx.desktop" || fail "desktop entry does not validate"
fi
grep -qx 'Exec=mavo2qx' "$prefix/share/applications/mavo2qx.desktop" || fail "desktop entry: Exec is not mavo2qx"
grep -qx 'Icon=mavo2qx' "$prefix/share/applications/mavo2qx.desktop" || fail "desktop entry: Icon is not mavo2qx"

# ---- The sample converted with the installed program, from an unrelated folder
mkdir -p "$work/elsewhere" "$work/out" "$work/state" "$work/projects"
cp -R "$source/examples/FillingLine" "$work/projects/" || exit 1
(
    cd "$work/elsewhere" &&
        env -u MAVO2QX_DATA_DIR XDG_STATE_HOME="$work/state" \
            "$prefix/bin/mavo2qx-cli" convert ../projects/FillingLine/FillingLine.hmp --out-dir ../out --lang en \
            --verbose >"$work/convert.out" 2>"$work/convert.err"
)
status=$?
if [ $status -ne 0 ]; then
    cat "$work/convert.err" >&2
    fail "the installed mavo2qx-cli failed with $status"
fi
project=$work/out/FillingLine_QX_1
printf '%s\n%s\n' "$project" "$project/ReportFile/Report.xml" | cmp -s - "$work/convert.out" ||
    fail "stdout of the conversion: $(cat "$work/convert.out")"
grep -q "data folder: $prefix/share/mavo2qx\$" "$work/convert.err" ||
    fail "the data folder is not the installed one: $(grep 'data folder' "$work/convert.err")"
for file in HMIProject.qx ReportFile/Report.xml ReportFile/data.js ReportFile/index.html; do
    [ -f "$project/$file" ] || fail "converted project lacks $file"
done
[ "$(cat "$project/ReportFile/lang.js" 2>/dev/null)" = 'var reportLang = "en";' ] ||
    fail "the report page does not speak the report's language"
[ -z "$(ls -A "$work/elsewhere")" ] || fail "the conversion wrote into the working folder: $(ls -A "$work/elsewhere")"

# ---- A C program of someone else's against the installed header and library
pc="env PKG_CONFIG_PATH=$prefix/lib/pkgconfig pkg-config"
$pc --exists zekengine || fail "pkg-config does not find zekengine"
# The header stands on its own: it includes system headers only.
grep '^#include' "$prefix/include/zekengine.h" | grep -v '#include <' && fail "zekengine.h includes a header of the source tree"
# shellcheck disable=SC2046
if $cc -std=c99 -Wall -Wextra -Werror -pedantic $cflags -o "$work/zekengine_user" \
    "$source/tests/install/zekengine_user.c" $($pc --cflags --libs zekengine) 2>"$work/cc.err"; then
    LD_LIBRARY_PATH="$prefix/lib" "$work/zekengine_user" "$source/tests/install/fixtures/panel.zek" \
        "$work/copy.zek" >"$work/user.out" 2>"$work/user.err" || fail "zekengine_user failed: $(cat "$work/user.err")"
    # What the fixture holds: the root "panel" of kind 1, 80 x 40, a rect (2) and two status elements (16).
    cat >"$work/user.expected" <<'EOF'
engine 1
open 1
name panel type 1
rect 0 0 80 40
children 2 16 16
status 1 1
save 1
close 1
reopen 1
name panel type 1
rect 0 0 80 40
children 2 16 16
destroy 1
null handle 0
EOF
    diff -u "$work/user.expected" "$work/user.out" >&2 || fail "zekengine_user printed something else"
else
    cat "$work/cc.err" >&2
    fail "the C program does not build against the installed header and library"
fi

if [ $failures -ne 0 ]; then
    echo "$failures failures" >&2
    exit 1
fi
echo "installation in $prefix: all checks passed"
