#!/usr/bin/env bash
# The real program at other colour depths. On a 16-bit screen it shows what
# it shows on a 24-bit one, reduced to 16-bit colour: the same steps on two
# private X servers side by side, a screenshot of each compared after every
# step. On an 8-bit screen, which it cannot draw on, it says so and ends.
#   depth_test.sh SETTINGS DEPTH_COMPARE OUTDIR
set -uo pipefail

settings=$1 compare_tool=$2 outdir=$3
screen_w=1280 screen_h=1024
# Steps of 5-6-5 colour two screenshots may differ by in a channel. Where Qt
# blends onto a 16-bit buffer (antialiased edges and text), it reads the
# background already cut to 5 or 6 bits and cuts the result again: each cut
# is worth up to a step. A glyph out of place differs by far more (dark text
# on a light ground by 20 steps and up).
steps=2

fail() { echo "FAIL: $*" >&2; exit 1; }
. "$(dirname "${BASH_SOURCE[0]}")/../../tools/xwindows.sh"
need_tools Xvfb xdotool xev import convert
[[ -x $settings ]] || fail "no program at $settings"
[[ -x $compare_tool ]] || fail "no comparison tool at $compare_tool"
mkdir -p "$outdir"
pids=()
make_work pids
unset WAYLAND_DISPLAY

# An 8-bit screen: a plain message and code 1, within a deadline, and no
# painter warnings (the program must not try to draw).
mkdir -m 700 "$work/x8" "$work/x8/runtime"
start_xvfb "$work/x8" -screen 0 ${screen_w}x${screen_h}x8 || fail "no 8-bit X server"
pids+=("$xvfb_pid")
XDG_RUNTIME_DIR=$work/x8/runtime QT_QPA_PLATFORM=xcb timeout 20 "$settings" >"$work/x8/out" 2>&1
code=$? out=$(cat "$work/x8/out")
((code != 124)) || fail "8-bit screen: still running after 20 s; output: $out"
((code == 1)) || fail "8-bit screen: exit code $code, not 1; output: $out"
[[ $out == *"has 8-bit colour"*"needs at least 15 bits"* ]] || fail "8-bit screen: no plain message; output: $out"
[[ $out != *QPainter* ]] || fail "8-bit screen: the program tried to draw; output: $out"
echo "8-bit screen: code 1, $out"

# Two servers, a program on each.
declare -A display app
for depth in 24 16; do
  mkdir -m 700 "$work/x$depth" "$work/x$depth/runtime"
  start_xvfb "$work/x$depth" -screen 0 ${screen_w}x${screen_h}x$depth -br || fail "no $depth-bit X server"
  pids+=("$xvfb_pid")
  display[$depth]=$DISPLAY
  xdotool mousemove $((screen_w - 1)) $((screen_h - 1))
  XDG_RUNTIME_DIR=$work/x$depth/runtime QT_QPA_PLATFORM=xcb "$settings" >"$work/x$depth/settings.log" 2>&1 &
  app[$depth]=$!
  pids+=("$!")
done
# Runs a command on the server of the depth given.
on() {
  local DISPLAY=${display[$1]}
  export DISPLAY
  shift
  "$@"
}
log() { echo "24-bit: $(cat "$work/x24/settings.log"); 16-bit: $(cat "$work/x16/settings.log")"; }

# The 16-bit screen must show one of a series of 24-bit screenshots, taken a
# third of a second apart over more than a second, so that whatever blinks
# (the caret) is caught in both its states. Tried again until the deadline:
# the two programs reach each state at their own pace. The pair last
# compared goes to OUTDIR side by side, as depth-NAME.png.
same_picture() {
  local name=$1 deadline=$(($(date +%s%N) + 20000000000)) i result deep
  while :; do
    deep=()
    for i in 0 1 2 3; do
      ((i)) && sleep 0.35
      on 24 import -window root -depth 8 "ppm:$work/$name-24-$i.ppm" 2>/dev/null || fail "$name: no 24-bit screenshot"
      deep+=("$work/$name-24-$i.ppm")
    done
    on 16 import -window root -depth 8 "ppm:$work/$name-16.ppm" 2>/dev/null || fail "$name: no 16-bit screenshot"
    result=$("$compare_tool" "$steps" "$work/$name-16.ppm" "${deep[@]}" --diff "$work/$name-diff.ppm" 2>&1)
    case $? in
      0) break ;;
      1) ;;
      *) fail "$name: comparison failed: $result" ;;
    esac
    if (($(date +%s%N) > deadline)); then
      convert "${deep[0]}" "$work/$name-16.ppm" "$work/$name-diff.ppm" +append "$outdir/depth-$name-failed.png"
      fail "$name: the 16-bit screen does not show the 24-bit picture within 20 s: $result" \
        "(24 | 16 | differences: $outdir/depth-$name-failed.png)"
    fi
  done
  # The pair that agreed, side by side.
  deep=$(grep -o "$work/$name-24-[0-9]\.ppm" <<<"$result")
  convert "$deep" "$work/$name-16.ppm" +append "$outdir/depth-$name.png"
  echo "$name: ${result//$work\//}"
}

# The start: the main window with the help window above it.
for depth in 24 16; do
  on $depth window_shown '^Setup$' 15 >/dev/null || fail "no window 'Setup' on the $depth-bit screen; $(log)"
  on $depth window_shown '^Instructions for Settings utility$' 5 >/dev/null ||
    fail "no help window on the $depth-bit screen; $(log)"
done
same_picture start

# Enter starts the tour: the base-address popup, its edit box focused.
for depth in 24 16; do
  on $depth focus_window "$(on $depth window_shown '^Instructions for Settings utility$' 1)"
  on $depth xdotool key Return
  on $depth window_shown '^Base Address$' 5 >/dev/null || fail "the tour opened no 'Base Address' on the $depth-bit screen"
done
same_picture base-address

# Where the program has not painted yet (a part of the popup uncovered while
# it is busy), the server shows the window's background: the very colour the
# program paints there at 16 bits. The program is stopped, a window of
# another client covers the popup's bottom corner and goes.
eval "$(on 16 xdotool getwindowgeometry --shell "$(on 16 window_shown '^Base Address$' 1)")"
corner="$((X + 5)),$((Y + HEIGHT - 5))"
painted=$(convert "$work/base-address-16.ppm" -format "%[hex:p{$corner}]" info:)
kill -STOP "${app[16]}"
DISPLAY=${display[16]} xev -geometry "100x60+$((X + 2))+$((Y + HEIGHT - 62))" >/dev/null 2>&1 &
xev_pid=$!
pids+=("$xev_pid")
on 16 window_shown '^Event Tester$' 5 >/dev/null || fail "xev showed no window"
end_processes "$xev_pid"
on 16 window_gone '^Event Tester$' 5 || fail "xev's window stays"
# One look: the uncovered corner shows the colour painted there (sets shown).
corner_painted() {
  shown=$(on 16 import -window root -depth 8 ppm:- | convert - -format "%[hex:p{$corner}]" info:) &&
    [[ $shown == "$painted" ]] && return 0
  echo "the corner shows #$shown" >&2
  return 1
}
wait_until 5 "the uncovered corner to show #$painted" corner_painted ||
  fail "the uncovered background shows #$shown where the program paints #$painted"
kill -CONT "${app[16]}"
echo "the uncovered background at 16 bits is the painted colour, #$painted"
for depth in 24 16; do
  on $depth focus_window "$(on $depth window_shown '^Base Address$' 1)"
  on $depth xdotool key Escape
  on $depth window_gone '^Base Address$' 5 || fail "Escape left 'Base Address' up on the $depth-bit screen"
done

# Settings > Load: a combo box, a memo and the buttons; then its list.
visible_windows() { xdotool search --onlyvisible --name '' 2>/dev/null | wc -l; }
# One look: the screen of the depth given shows more windows than before.
more_windows() {
  (($(on "$1" visible_windows) > before)) && return 0
  echo "$(on "$1" visible_windows) windows shown, $before before" >&2
  return 1
}
for depth in 24 16; do
  on $depth open_from_menu_bar "$(on $depth window_shown '^Setup$' 1)" s l Load >/dev/null ||
    fail "Settings > Load showed no 'Load' on the $depth-bit screen"
done
same_picture load
for depth in 24 16; do
  before=$(on $depth visible_windows)
  on $depth focus_window "$(on $depth window_shown '^Load$' 1)"
  on $depth xdotool key alt+Down
  wait_until 5 "a list to open on the $depth-bit screen" more_windows $depth ||
    fail "Alt+Down opened no list on the $depth-bit screen"
done
same_picture load-list
for depth in 24 16; do
  on $depth xdotool key Escape Escape
  on $depth window_gone '^Load$' 5 || fail "Escape left 'Load' up on the $depth-bit screen"
done

# Help > Technical Support: the support text.
for depth in 24 16; do
  on $depth open_from_menu_bar "$(on $depth window_shown '^Setup$' 1)" h t 'Technical Support' >/dev/null ||
    fail "Help > Technical Support showed no window on the $depth-bit screen"
done
same_picture support
echo "PASS: at 16 bits the program shows the 24-bit screens in 16-bit colour; at 8 bits it ends with code 1"
