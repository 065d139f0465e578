#!/bin/sh
# Runs a test program as on an operator panel's screen: on an X server of its own with one screen of the
# given size, under a window manager (openbox, set up by openbox-rc.xml) that frames every window with a
# title bar and borders. The program starts once the window manager runs (its --startup), on the xcb
# platform (MAVO_TEST_PLATFORM), and the window manager ends with it; its exit status is the program's.
# Without the X server or the window manager (scripts/deps) it says so and ends with 77, which the test
# takes as skipped.
#   withwm.sh WIDTHxHEIGHT PROGRAM [ARGUMENT...]
set -u
size=$1
shift
for tool in xvfb-run xauth openbox; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "withwm.sh: $tool is not installed (scripts/deps/tests.txt)" >&2
        exit 77
    fi
done
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
# The program's command line, each word quoted for the shell, in a script the window manager starts.
quote() {
    printf "'%s'" "$(printf '%s' "$1" | sed "s/'/'\\\\''/g")"
}
command=""
for word in "$@"; do
    command="$command $(quote "$word")"
done
# The window manager runs with a home of its own (no settings of the user's); the program with the user's,
# in this folder, and without a session bus (the X server has none: none is started for it).
cat >"$work/run" <<END
#!/bin/sh
cd $(quote "$PWD") || exit 1
HOME=$(quote "${HOME:-/}") MAVO_TEST_PLATFORM=xcb DBUS_SESSION_BUS_ADDRESS=disabled: $command
echo \$? >"$work/status"
openbox --exit
END
chmod +x "$work/run"
# A display number of its own range, apart from the other tests' X servers (-a takes the first free one).
HOME=$work xvfb-run -a -n 480 -s "-screen 0 ${size}x24" openbox --sm-disable \
    --config-file "$(dirname "$0")/openbox-rc.xml" --startup "$work/run"
if [ ! -f "$work/status" ]; then
    echo "withwm.sh: the program did not run under the window manager" >&2
    exit 1
fi
exit "$(cat "$work/status")"
