#!/usr/bin/env bash
# The real program on a dense X screen: at 2, a 192-dpi screen (Qt takes
# its scale from Xft.dpi); at a fractional RATIO, a 96-dpi screen with
# QT_SCALE_FACTOR. The card picture shows as the picture drawn for that
# density, device pixel for device pixel, neither enlarged in blocks nor
# smoothly, and the pointer finds the circles at their logical places.
#   dense_test.sh SETTINGS BOARD_BMP OUTDIR CIRCLE_LOOKS DENSE_BOARD_BMP [RATIO]
set -uo pipefail

settings=$1 board=$2 outdir=$3 looks_tool=$4 board_dense=$5 ratio=${6:-2}
screen_w=2560 screen_h=2048
# A logical measure in device pixels, rounded as the canvas rounds.
dev() { awk -v v="$1" -v r="$ratio" 'BEGIN { printf "%d", int(v * r + 0.5) }'; }
pic_w=$(dev 600) pic_h=$(dev 362)
shotname=dense
[[ $ratio == 2 ]] || shotname=dense-$ratio

fail() { echo "FAIL: $*" >&2; exit 1; }
. "$(dirname "${BASH_SOURCE[0]}")/../../tools/xwindows.sh"
need_tools Xvfb xrdb xdotool import convert compare
mkdir -p "$outdir"
failure_shots "$outdir" "$shotname"
xvfb_pid='' app_pid=''
make_work app_pid xvfb_pid

# The circles' places on the board, in logical pixels.
board_looks "$looks_tool" "$work/looks"
mask=''
for c in "${circles[@]}"; do
  read -r _ l t w h <<<"$c"
  mask+=" rectangle $(dev "$l"),$(dev "$t") $(($(dev $((l + w))) - 1)),$(($(dev $((t + h))) - 1))"
done

dpi=96
[[ $ratio == 2 ]] && dpi=192
start_xvfb "$work" -screen 0 ${screen_w}x${screen_h}x24 -dpi $dpi -br || fail "no X server"
unset WAYLAND_DISPLAY QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS
[[ $ratio == 2 ]] || export QT_SCALE_FACTOR=$ratio
echo "Xft.dpi: $dpi" | xrdb -merge
xdotool mousemove $((screen_w - 1)) $((screen_h - 1))

mkdir -m 700 "$work/runtime"
# As a desktop sets a dense screen up: Qt takes its scale from Xft.dpi.
XDG_RUNTIME_DIR=$work/runtime QT_QPA_PLATFORM=xcb "$settings" >"$work/settings.log" 2>&1 &
app_pid=$!
watch_pids=$app_pid
shown() { window_shown "^$1\$" 1; }
wait_window() {  # TITLE WANT
  if (($2)); then window_shown "^$1\$" 5 >/dev/null; else window_gone "^$1\$" 5; fi
}
wait_window Setup 1 || fail "no window 'Setup'; output: $(cat "$work/settings.log")"
eval "$(xdotool getwindowgeometry --shell "$(shown Setup)")"
[[ $WIDTH == "$screen_w" && $HEIGHT == "$screen_h" ]] || fail "the window is ${WIDTH}x${HEIGHT}, not the whole screen"
past_help_and_tour

shot=$outdir/$shotname.png
# The card, with the circles blacked out: as drawn for the density, and enlarged smoothly and in blocks.
convert "$board_dense" -depth 8 -fill black -draw "$mask" "$work/drawn.ppm"
convert "$board" -filter Triangle -resize "${pic_w}x${pic_h}!" -depth 8 -fill black -draw "$mask" "$work/smooth.ppm"
convert "$board" -filter Point -resize "${pic_w}x${pic_h}!" -depth 8 -fill black -draw "$mask" "$work/blocks.ppm"
rmse() {  # X Y REFERENCE: the normalised distance of the screen's picture at X, Y from REFERENCE
  convert "$shot" -crop "${pic_w}x${pic_h}+$1+$2" +repage -depth 8 -fill black -draw "$mask" ppm:- |
    compare -metric RMSE - "$3" null: 2>&1 | sed 's/.*(\(.*\))/\1/'
}
# One look: the card on the screen is the picture drawn for the density, not
# an enlargement (sets best, best_y, smooth, blocks). The tour's window may
# still be going away.
card_drawn() {
  import -display "$DISPLAY" -window root "$shot" || { echo "screenshot failed" >&2; return 1; }
  menu=$(convert "$shot" -crop "1x200+$((screen_w - 1))+0" +repage -depth 8 txt:- |
    awk -F'[,:]' '/#FFFFFF/ { print $2; exit }')
  [[ -n $menu ]] || { echo "no white client area below a menu bar" >&2; return 1; }
  # The picture's place on the screen: where it matches the drawn picture best.
  local dx dy x y d
  best='' best_x='' best_y=''
  for dx in -1 0 1; do
    for dy in $(seq -8 8); do
      x=$(((screen_w - pic_w) / 2 + dx)) y=$(((screen_h - pic_h) / 2 + menu + dy))
      d=$(rmse "$x" "$y" "$work/drawn.ppm")
      if [[ -z $best ]] || awk "BEGIN { exit !($d < $best) }"; then best=$d best_x=$x best_y=$y; fi
    done
  done
  blocks=$(rmse "$best_x" "$best_y" "$work/blocks.ppm")
  smooth=$(rmse "$best_x" "$best_y" "$work/smooth.ppm")
  awk "BEGIN { exit !($best < 0.01 && $best * 2 < $blocks && $best * 2 < $smooth) }" && return 0
  echo "distance $best from the drawn picture at $best_x,$best_y, $smooth from the smooth enlargement, $blocks from the blocks" >&2
  return 1
}
wait_until 10 "the card shown as drawn for ratio $ratio" card_drawn ||
  fail "the card is not the picture drawn for ratio $ratio (distance $best, smooth $smooth, blocks $blocks; screenshot: $shot)"
echo "card at $best_x,$best_y: distance $best from the drawn picture, $smooth from the smooth enlargement, $blocks from the blocks"

# The pointer on the IRQ circle's logical place, in device pixels, opens its popup.
for c in "${circles[@]}"; do
  read -r name l t w h <<<"$c"
  [[ $name == IRQ ]] && xdotool mousemove $((best_x + $(dev $((l + w / 2))))) $((best_y + $(dev $((t + h / 2)))))
done
wait_window 'IRQ Level' 1 || fail "the pointer on the IRQ circle opened no 'IRQ Level' window"
echo "the pointer on the IRQ circle opened 'IRQ Level'"
