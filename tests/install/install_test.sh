#!/bin/sh
# The installation as a user makes and uses it: cmake --install of the build tree into a new prefix; the
# installed files checked, with the libraries' versioned names and what they export; the sample project
# converted by the installed mavo2qx-cli, run from a folder that is neither the prefix nor any tree, with no
# data folder named; a C program built against the installed headers and libraries through the installed
# pkg-config file, then run without LD_LIBRARY_PATH from outside the prefix, rendering a drawing into a
# PNG; and the uninstall, which must leave the prefix as it found it.
#
#   install_test.sh BUILD_DIR SOURCE_DIR WORK_DIR VERSION C_COMPILER [C_FLAGS]
set -u
build=$1
source=$2
work=$3
version=$4
cc=$5
cflags=${6:-}
major=${version%%.*}

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

rm -rf "$work"
mkdir -p "$work" || exit 1
prefix=$work/prefix
trap 'rm -rf "$work"' EXIT

# Files of other programs in the prefix, before the install: the uninstall must leave them.
mkdir -p "$prefix/bin" "$prefix/lib" "$prefix/share/doc"
echo other >"$prefix/bin/other-tool"
echo other >"$prefix/lib/libother.so"
echo other >"$prefix/share/doc/other.txt"

if ! cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1; then
    cat "$work/install.log" >&2
    echo "FAIL: cmake --install" >&2
    exit 1
fi

# ---- What is installed where
for file in bin/mavo2qx bin/mavo2qx-cli bin/zek-render bin/zek-dump bin/gdi-replay; do
    [ -x "$prefix/$file" ] || fail "$file is missing or not executable"
done
for file in lib/libzekengine.so lib/libmavogdi.so include/zekengine.h include/mavogdi.h lib/pkgconfig/zekengine.pc \
    share/doc/mavo2qx/README.md \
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
ldd "$prefix/bin/mavo2qx-cli" | grep -q "libzekengine.so.$major => $prefix/bin/../lib/libzekengine.so.$major" ||
    fail "mavo2qx-cli does not load the installed libzekengine.so: $(ldd "$prefix/bin/mavo2qx-cli" | grep zekengine)"

# Versioned libraries: the file of the full version, its SONAME link (the name programs record) and the link
# that links take.
for lib in zekengine mavogdi; do
    [ -f "$prefix/lib/lib$lib.so.$version" ] && [ ! -L "$prefix/lib/lib$lib.so.$version" ] ||
        fail "lib$lib.so.$version is missing"
    [ "$(readlink "$prefix/lib/lib$lib.so.$major")" = "lib$lib.so.$version" ] ||
        fail "lib$lib.so.$major does not link to lib$lib.so.$version"
    [ "$(readlink "$prefix/lib/lib$lib.so")" = "lib$lib.so.$major" ] || fail "lib$lib.so does not link to lib$lib.so.$major"
    soname=$(readelf -d "$prefix/lib/lib$lib.so.$version" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
    [ "$soname" = "lib$lib.so.$major" ] || fail "lib$lib.so: SONAME '$soname', not lib$lib.so.$major"
done
for file in bin/mavo2qx-cli bin/zek-render lib/libzekengine.so; do
    needed=$(readelf -d "$prefix/$file" | sed -n 's/.*(NEEDED).*\[\(lib\(zekengine\|mavogdi\)[^]]*\)\]/\1/p' | sort | tr '\n' ' ')
    case $file in
    lib/*) expected="libmavogdi.so.$major " ;;
    *) expected="libmavogdi.so.$major libzekengine.so.$major " ;;
    esac
    [ "$needed" = "$expected" ] || fail "$file needs '$needed', not '$expected'"
done

# The drawing layer's calls keep their Windows names in the source only: no library and no program puts
# a Windows name into the global symbol table, defined or wanted. The C names libmavogdi.so exports are
# its own (mavogdi_*) and its pictures' (Mavo*); names of the implementation (_*) and of C++ aside.
windows_names='CreateCompatibleDC DeleteDC SelectObject DeleteObject GetStockObject CreatePen CreateSolidBrush
LineTo Polygon Rectangle Ellipse Arc Pie Chord FillRect FillRgn CreateRectRgn CombineRgn SelectClipRgn
TextOutA DrawTextA GetTextExtentPoint32A CreateDIBSection GdiFlush SetBkMode SetTextColor'
for file in lib/libmavogdi.so lib/libzekengine.so bin/mavo2qx-cli bin/zek-render bin/gdi-replay; do
    symbols=$(nm -D "$prefix/$file" | awk '{ print $NF }' | sed 's/@.*//')
    for name in $windows_names; do
        printf '%s\n' "$symbols" | grep -qx "$name" && fail "$file has the Windows name $name in its dynamic symbols"
    done
done
stray=$(nm -D --defined-only "$prefix/lib/libmavogdi.so" | awk '$2 ~ /[TDBVWR]/ { print $3 }' |
    grep -Ev '^(mavogdi_[A-Za-z0-9]+|Mavo[A-Za-z]+|_.*)$')
[ -z "$stray" ] || fail "libmavogdi.so exports names of no interface: $(echo $stray)"
nm -D --defined-only "$prefix/lib/libmavogdi.so" | grep -q ' T mavogdi_Rectangle$' ||
    fail "libmavogdi.so does not export its drawing calls under its own names"

# One version everywhere: the programs, the pkg-config file and the build.
[ "$("$prefix/bin/mavo2qx-cli" --version)" = "mavo2qx-cli $version" ] ||
    fail "mavo2qx-cli --version: $("$prefix/bin/mavo2qx-cli" --version)"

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
[ "$($pc --modversion zekengine)" = "$version" ] || fail "zekengine.pc: version $($pc --modversion zekengine)"
# The headers stand on their own: they include system headers and each other only.
grep -h '^#include' "$prefix/include/zekengine.h" "$prefix/include/mavogdi.h" |
    grep -Ev '#include <(wchar|stdint|windows|zekengine)\.h>' && fail "an installed header includes a header of the source tree"
# Built as the README says, and run as a user runs it: from a folder of its own, with no library path set
# (the prefix is in no system library path), the sanitizer's own libraries aside.
# shellcheck disable=SC2046
if $cc -std=c99 -Wall -Wextra -Werror -pedantic $cflags -o "$work/zekengine_user" \
    "$source/tests/install/zekengine_user.c" $($pc --cflags --libs zekengine) 2>"$work/cc.err"; then
    # The run path the link records is the prefix's library folder, as the README says.
    runpath=$(readelf -d "$work/zekengine_user" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]$/\1/p')
    [ "$runpath" = "$prefix/lib" ] || fail "the program records the run path '$runpath', not $prefix/lib"
    (cd "$work/elsewhere" && env -u LD_LIBRARY_PATH "$work/zekengine_user" "$source/tests/install/fixtures/panel.zek" \
        "$work/copy.zek" "$work/panel.png" >"$work/user.out" 2>"$work/user.err") || fail "zekengine_user failed: $(cat "$work/user.err")"
    # What the fixture holds: the root "panel" of kind 1, 80 x 40, a rect (2) and two status elements (16);
    # drawn in state 1, a green circle (0x00ff00) of radius 10 about (20, 20) on the grey (0xc0c0c0) rect.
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
picture 1
draw 1
size 80 40
pixel 20 20 ff00ff00
pixel 60 20 ffc0c0c0
png 1
png in no folder 0
destroy picture 1
no picture 0 0
destroy 1
null handle 0
EOF
    diff -u "$work/user.expected" "$work/user.out" >&2 || fail "zekengine_user printed something else"
    # An 80 x 40 PNG: its signature and the size in its header.
    [ "$(od -An -tx1 -N24 "$work/panel.png" 2>/dev/null | tr -d ' \n')" = \
        89504e470d0a1a0a0000000d494844520000005000000028 ] || fail "panel.png is no 80 x 40 PNG"
    [ -z "$(find "$work" -maxdepth 1 -name '.panel.png*')" ] || fail "a temporary file of the PNG is left"
else
    cat "$work/cc.err" >&2
    fail "the C program does not build against the installed headers and libraries"
fi

# ---- The uninstall: what the install put there goes, and nothing else
if ! cmake -DMANIFEST="$build/install_manifest.txt" -P "$source/cmake/MavoUninstall.cmake" >"$work/uninstall.log" 2>&1; then
    cat "$work/uninstall.log" >&2
    fail "the uninstall failed"
fi
while IFS= read -r file; do
    [ -e "$file" ] || [ -L "$file" ] && fail "left after the uninstall: $file"
done <"$build/install_manifest.txt"
for dir in share/mavo2qx share/doc/mavo2qx; do
    [ -e "$prefix/$dir" ] && fail "left after the uninstall: $dir"
done
for file in bin/other-tool lib/libother.so share/doc/other.txt; do
    [ "$(cat "$prefix/$file" 2>/dev/null)" = other ] || fail "the uninstall removed $file of another program"
done
left=$(cd "$prefix" && find . ! -type d | sort | tr '\n' ' ')
[ "$left" = "./bin/other-tool ./lib/libother.so ./share/doc/other.txt " ] || fail "left in the prefix: $left"

if [ $failures -ne 0 ]; then
    echo "$failures failures" >&2
    exit 1
fi
echo "installation in $prefix: all checks passed"
