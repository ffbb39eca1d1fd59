#!/usr/bin/env bash
# The real program on Wayland: a headless Weston, Qt's wayland platform, and a
# screenshot in which the card picture must appear pixel for pixel (opaque).
#   weston_test.sh SETTINGS FIND_PICTURE OUTDIR CIRCLE_LOOKS
set -uo pipefail

settings=$1 finder=$2 outdir=$3 looks_tool=$4

fail() { echo "FAIL: $*" >&2; exit 1; }
for tool in weston weston-screenshooter convert; do
  command -v "$tool" >/dev/null || fail "$tool is not installed"
done
[[ -x $settings ]] || fail "no program at $settings"
[[ -x $finder ]] || fail "no picture finder at $finder"
mkdir -p "$outdir"
work=$(mktemp -d)
chmod 700 "$work"
weston_pid='' app_pid=''
cleanup() {
  [[ -n $app_pid ]] && kill "$app_pid" 2>/dev/null
  [[ -n $weston_pid ]] && kill "$weston_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

export XDG_RUNTIME_DIR=$work
socket=settings-test-$$
weston --backend=headless-backend.so --use-pixman --socket="$socket" --width=1280 --height=1024 --debug \
  --no-config >"$work/weston.log" 2>&1 &
weston_pid=$!
for _ in $(seq 100); do
  [[ -S $work/$socket ]] && break
  kill -0 "$weston_pid" 2>/dev/null || fail "weston did not start: $(cat "$work/weston.log")"
  sleep 0.05
done
[[ -S $work/$socket ]] || fail "weston made no socket"
export WAYLAND_DISPLAY=$socket
unset DISPLAY

QT_QPA_PLATFORM=wayland "$settings" >"$work/settings.log" 2>&1 &
app_pid=$!

# The board picture, and the screen flattened onto magenta: a see-through
# pixel cannot match the picture, which has none of that colour.
# What the board first shows: the picture with every circle in its plain look.
mkdir -p "$work/looks"
QT_QPA_PLATFORM=offscreen "$looks_tool" "$work/looks" >"$work/looks.log" 2>&1 ||
  fail "circle look helper failed: $(cat "$work/looks.log")"
convert "$work/looks/board.png" -depth 8 "$work/board.ppm"
shot=$outdir/weston.png
result=''
for _ in $(seq 30); do
  sleep 0.3
  kill -0 "$app_pid" 2>/dev/null || fail "program ended early; output: $(cat "$work/settings.log")"
  rm -f "$work"/wayland-screenshot-*.png
  (cd "$work" && weston-screenshooter >/dev/null 2>&1) || continue
  raw=$(ls "$work"/wayland-screenshot-*.png 2>/dev/null | head -n1)
  [[ -n $raw ]] || continue
  cp "$raw" "$shot"
  convert "$raw" -background magenta -flatten -depth 8 "$work/screen.ppm" || continue
  if result=$("$finder" "$work/screen.ppm" "$work/board.ppm"); then
    echo "PASS: card picture opaque and whole at $result of the Weston screen (screenshot: $shot)"
    exit 0
  fi
done
fail "card picture not found on the Weston screen: $result (screenshot: $shot); program output: $(cat "$work/settings.log")"
