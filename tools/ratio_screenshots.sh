#!/usr/bin/env bash
# Screenshots of the main window with the tour's popup open, on a 96-dpi and
# on a 192-dpi X screen of the same logical size, and the two side by side.
#   tools/ratio_screenshots.sh BUILD_DIR
# Writes BUILD_DIR/screenshot-ratio1.png, screenshot-ratio2.png and
# screenshot-ratios.png (a detail of each, the 96-dpi one enlarged pixel by
# pixel to the same size).
set -uo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/xwindows.sh"

build=${1:?usage: $0 BUILD_DIR}
settings=$build/app/Settings
[[ -x $settings ]] || { echo "no program at $settings" >&2; exit 1; }
xvfb_pid='' app_pid=''
make_work app_pid xvfb_pid

shoot() {  # RATIO OUT
  local ratio=$1 out=$2 w=$((1280 * $1)) h=$((1024 * $1)) dpi=$((96 * $1))
  start_xvfb "$work" -screen 0 ${w}x${h}x24 -dpi $dpi -br || exit 1
  unset WAYLAND_DISPLAY QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS
  xdotool mousemove $((w - 1)) $((h - 1))
  mkdir -p -m 700 "$work/runtime"
  XDG_RUNTIME_DIR=$work/runtime QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=$ratio "$settings" >"$work/settings.log" 2>&1 &
  app_pid=$!
  local help
  help=$(window_shown '^Instructions for Settings utility$' 10) || { echo "no help window: $(cat "$work/settings.log")" >&2; return 1; }
  # Enter starts the tour: the first circle lights up and its popup opens pinned.
  focus_window "$help"
  xdotool key Return
  window_shown '^Base Address$' 5 >/dev/null && wait_until 5 "the screen to hold still" screen_still "$out" ||
    { echo "no tour: $(cat "$work/settings.log")" >&2; return 1; }
  end_processes "$app_pid" "$xvfb_pid"
  app_pid='' xvfb_pid=''
  rm -f "$work/display"
}

shoot 1 "$build/screenshot-ratio1.png" || exit 1
shoot 2 "$build/screenshot-ratio2.png" || exit 1
# A detail around the popup and the circles beside it, at the same logical place.
convert "$build/screenshot-ratio1.png" -crop 320x330+250+295 +repage -filter point -resize 200% "$work/a.png"
convert "$build/screenshot-ratio2.png" -crop 640x660+500+590 +repage "$work/b.png"
convert "$work/a.png" "$work/b.png" +append "$build/screenshot-ratios.png"
echo "$build/screenshot-ratio1.png $build/screenshot-ratio2.png $build/screenshot-ratios.png"
