#!/usr/bin/env bash
# The program as a screen reader sees it: a private Xvfb and D-Bus session
# with the AT-SPI bus and registry, the program with accessibility on, and a
# client (read_tree.py) that reads the tree and clicks a jumper.
#   accessibility_test.sh SETTINGS READ_TREE_PY OUTDIR
# OUTDIR keeps the screenshot of a wait that ran out.
set -uo pipefail

settings=$1 reader=$2 outdir=$3
screen_w=1280 screen_h=1024

fail() { echo "FAIL: $*" >&2; exit 1; }
. "$(dirname "${BASH_SOURCE[0]}")/../../tools/xwindows.sh"
need_tools Xvfb xdotool dbus-run-session
launcher=/usr/libexec/at-spi-bus-launcher
[[ -x $launcher ]] || fail "at-spi2-core is not installed (no $launcher)"
# The system's Python, which has the distribution's bindings, before any other on the PATH.
python=/usr/bin/python3
[[ -x $python ]] || python=$(command -v python3) || fail "python3 is not installed"
"$python" -c 'import pyatspi' 2>/dev/null || fail "python3-pyatspi is not installed for $python"
[[ -x $settings ]] || fail "no program at $settings"

# Inside the private session from here on.
if [[ ${A11Y_TEST_INSIDE:-} != 1 ]]; then
  A11Y_TEST_INSIDE=1 exec dbus-run-session -- bash "$0" "$@"
fi

mkdir -p "$outdir"
failure_shots "$outdir" accessibility
# The client's (read_tree.py) of an earlier run.
rm -f "$outdir"/accessibility-client-*.png
xvfb_pid='' app_pid='' bus_pid=''
make_work app_pid bus_pid xvfb_pid

start_xvfb "$work" -screen 0 ${screen_w}x${screen_h}x24 || fail "no X server"
unset WAYLAND_DISPLAY

# The accessibility bus; the registry comes up on it when first asked for.
"$launcher" --launch-immediately >"$work/bus.log" 2>&1 &
bus_pid=$!
watch_pids=$bus_pid
wait_until 5 "the accessibility bus to answer" \
  dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress ||
  fail "the accessibility bus did not start: $(cat "$work/bus.log")"

# Inside the maximised window, off the picture: keys reach the window without
# a window manager, and nothing reacts to the pointer.
xdotool mousemove $((screen_w - 1)) $((screen_h - 1))
mkdir -m 700 "$work/runtime"
XDG_RUNTIME_DIR=$work/runtime QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 \
  "$settings" >"$work/settings.log" 2>&1 &
app_pid=$!
watch_pids="$bus_pid $app_pid"
wid=$(window_shown '^Setup$' 15) || fail "no visible window named 'Setup' within 15 s; program output: $(cat "$work/settings.log")"

past_help_and_tour

timeout 60 "$python" "$reader" "$wid" "$outdir" || fail "the client's checks failed; program output: $(cat "$work/settings.log")"
kill -0 "$app_pid" 2>/dev/null || fail "the program ended during the test: $(cat "$work/settings.log")"
echo "PASS"
