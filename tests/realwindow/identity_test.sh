#!/usr/bin/env bash
# Who the program's windows are on X11, as a desktop sees them (xprop): the
# class of the desktop entry's StartupWMClass, the program's name as the
# instance, and the card's icon, the one the package installs.
#   identity_test.sh SETTINGS DESKTOP_ENTRY ICON_48_PNG
set -uo pipefail

settings=$1 entry=$2 icon=$3
fail() { echo "FAIL: $*" >&2; exit 1; }
. "$(dirname "${BASH_SOURCE[0]}")/../../tools/xwindows.sh"
need_tools Xvfb xdotool xprop convert compare python3
[[ -x $settings ]] || fail "no program at $settings"
[[ -r $icon ]] || fail "no icon at $icon"
wmclass=$(sed -n 's/^StartupWMClass=//p' "$entry")
[[ -n $wmclass ]] || fail "the desktop entry $entry has no StartupWMClass"
xvfb_pid='' app_pid=''
make_work app_pid xvfb_pid

start_xvfb "$work" -screen 0 1280x1024x24 || fail "no X server"
unset WAYLAND_DISPLAY
mkdir -m 700 "$work/runtime"
XDG_RUNTIME_DIR=$work/runtime QT_QPA_PLATFORM=xcb "$settings" >"$work/settings.log" 2>&1 &
app_pid=$!

# The 48 px picture of a window's _NET_WM_ICON, as a PAM file.
icon_picture() {
  xprop -id "$1" -notype -f _NET_WM_ICON 32c '=$0+' _NET_WM_ICON | python3 -c '
import sys
text = sys.stdin.read()
if "=" not in text:
    sys.exit("no _NET_WM_ICON: " + text.strip())
n = [int(v) for v in text.split("=", 1)[1].replace(",", " ").split()]
sizes, at = [], 0
while at + 2 <= len(n):
    w, h = n[at], n[at + 1]
    if w <= 0 or h <= 0 or at + 2 + w * h > len(n):
        sys.exit("a broken picture at %d: %d x %d of %d numbers" % (at, w, h, len(n)))
    sizes.append("%dx%d" % (w, h))
    if (w, h) == (48, 48):
        pixels = bytearray()
        for p in n[at + 2:at + 2 + w * h]:
            pixels += bytes(((p >> 16) & 255, (p >> 8) & 255, p & 255, (p >> 24) & 255))
        with open(sys.argv[1], "wb") as f:
            f.write(b"P7\nWIDTH 48\nHEIGHT 48\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n" + pixels)
    at += 2 + w * h
print(" ".join(sizes))
if "48x48" not in sizes:
    sys.exit("no 48x48 picture among " + " ".join(sizes))
' "$work/icon.pam"
}
# Window $1 (named $2 in messages) carries the class and the icon.
check_window() {
  local class sizes ae
  class=$(xprop -id "$1" -notype WM_CLASS)
  [[ $class == "WM_CLASS = \"$(basename "$settings")\", \"$wmclass\"" ]] ||
    fail "$2: $class; the class must be the desktop entry's StartupWMClass \"$wmclass\""
  # The icon may come after the window's mapping, once the program has painted.
  sizes=$(wait_until 5 "the 48 px icon of $2" icon_picture "$1") || fail "$2: no 48 px icon within 5 s"
  # Qt keeps a pixmap premultiplied: the edge pixels, partly transparent, may differ by a step.
  ae=$(compare -fuzz 2% -metric AE "$work/icon.pam" "$icon" null: 2>&1)
  [[ ${ae%%.*} == 0 ]] || fail "$2: the 48 px icon differs from $icon in $ae pixels"
  echo "$2: class \"$wmclass\", icon at $sizes, the 48 px one as installed"
}

wid=$(window_shown '^Setup$' 15) || fail "no window 'Setup' within 15 s; output: $(cat "$work/settings.log")"
check_window "$wid" "the main window"
help=$(window_shown '^Instructions for Settings utility$' 5) || fail "no help window"
check_window "$help" "the help window"
focus_window "$help"
xdotool key Return
tour=$(window_shown '^Base Address$' 3) || fail "the tour opened no 'Base Address'"
check_window "$tour" "the 'Base Address' popup"
echo "PASS: the main window, the help window and a popup carry the class \"$wmclass\" and the card's icon"
