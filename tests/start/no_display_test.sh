#!/usr/bin/env bash
# The program without a display it can open: it says so, names what it
# tried, and ends with code 1; no abort, no core dump, no advice to reinstall.
#   no_display_test.sh SETTINGS
set -uo pipefail

settings=$1
fail() { echo "FAIL: $*" >&2; exit 1; }
[[ -x $settings ]] || fail "no program at $settings"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A private runtime folder: a compositor of this session cannot answer for
# the default Wayland socket there.
mkdir -m 700 "$work/runtime"

# An X display number with no server behind it.
free=''
for n in $(seq 700 799); do
  [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]] || { free=$n; break; }
done
[[ -n $free ]] || fail "no free X display number between 700 and 799"

# Each case: the environment given (on top of none of the three set), and
# what the message must name.
cases=(
  "|DISPLAY is not set, WAYLAND_DISPLAY is not set"
  "DISPLAY=:$free|DISPLAY is \":$free\""
  "DISPLAY=not-a-display::|DISPLAY is \"not-a-display::\""
  "WAYLAND_DISPLAY=nothing-here|WAYLAND_DISPLAY is \"nothing-here\""
  "WAYLAND_DISPLAY=$work/runtime/none|WAYLAND_DISPLAY is \"$work/runtime/none\""
  "XDG_SESSION_TYPE=wayland|DISPLAY is not set, WAYLAND_DISPLAY is not set"
  "QT_QPA_PLATFORM=xcb DISPLAY=:$free|QT_QPA_PLATFORM names the window system \"xcb\", which could not start; DISPLAY is \":$free\""
  "QT_QPA_PLATFORM=wayland|QT_QPA_PLATFORM names the window system \"wayland\", which could not start"
  "QT_QPA_PLATFORM=no-such-platform|QT_QPA_PLATFORM names the window system \"no-such-platform\""
)
for c in "${cases[@]}"; do
  IFS='|' read -r setting want <<<"$c"
  read -ra assignments <<<"$setting"
  # A 20 s limit: a program that hung would say nothing.
  timeout 20 env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_SESSION_TYPE \
    XDG_RUNTIME_DIR="$work/runtime" "${assignments[@]}" "$settings" >"$work/out" 2>&1
  code=$?
  out=$(cat "$work/out")
  ((code == 124)) && fail "${setting:-nothing set}: still running after 20 s"
  ((code == 1)) || fail "${setting:-nothing set}: exit code $code, not 1; output: $out"
  [[ $out == *"no display could be opened"* ]] || fail "${setting:-nothing set}: no plain message; output: $out"
  [[ $out == *"$want"* ]] || fail "${setting:-nothing set}: the message does not say '$want'; output: $out"
  [[ $out != *Reinstall* && $out != *"platform plugin"* ]] || fail "${setting:-nothing set}: the toolkit's message is shown; output: $out"
  echo "${setting:-nothing set}: $out"
done
echo "PASS: ${#cases[@]} environments without a usable display, each named in the message, code 1"
