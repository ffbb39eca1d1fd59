#!/usr/bin/env bash
# The real program, from outside: start it on a private Xvfb, check the screen
# it shows, and end it with the keys a user would press.
#   realwindow_test.sh SETTINGS BOARD_BMP OUTDIR CIRCLE_LOOKS
# CIRCLE_LOOKS is the helper that computes offscreen what each highlight
# circle shows; the screen must show exactly that.
set -uo pipefail

settings=$1 board=$2 outdir=$3 looks_tool=$4
screen_w=1280 screen_h=1024
pic_w=600 pic_h=362

fail() { echo "FAIL: $*" >&2; exit 1; }
. "$(dirname "${BASH_SOURCE[0]}")/../../tools/xwindows.sh"
need_tools Xvfb xdotool import convert compare
[[ -x $settings ]] || fail "no program at $settings"
[[ -r $board ]] || fail "no board picture at $board"
[[ -x $looks_tool ]] || fail "no circle look helper at $looks_tool"
mkdir -p "$outdir"
failure_shots "$outdir" realwindow
xvfb_pid='' app_pid=''
make_work app_pid xvfb_pid

# The circles' places on the board and the looks they must show there.
board_looks "$looks_tool" "$work/looks"
((${#circles[@]} == 6)) || fail "expected 6 circles on the board, the helper found ${#circles[@]}"
# The card picture is compared outside the circles; the circles on their own below.
mask=''
for c in "${circles[@]}"; do
  read -r _ l t w h <<<"$c"
  mask+=" rectangle $l,$t $((l + w - 1)),$((t + h - 1))"
done

# A black root (-br) shows up in the screenshot wherever the window does not reach.
start_xvfb "$work" -screen 0 ${screen_w}x${screen_h}x24 -br || fail "no X server"
unset WAYLAND_DISPLAY
echo "Xvfb on $DISPLAY"

# Keep the pointer off the picture so that nothing reacts to it, but inside
# the window, so that keys (focus follows the pointer without a manager) reach it.
xdotool mousemove $((screen_w - 1)) $((screen_h - 1))

mkdir -m 700 "$work/runtime"
started=$(date +%s%N)
XDG_RUNTIME_DIR=$work/runtime QT_QPA_PLATFORM=xcb "$settings" >"$work/settings.log" 2>&1 &
app_pid=$!
watch_pids=$app_pid

wid=$(window_shown '^Setup$' 15) || fail "no visible window named 'Setup' within 15 s; program output: $(cat "$work/settings.log")"

eval "$(xdotool getwindowgeometry --shell "$wid")"
[[ $X == 0 && $Y == 0 && $WIDTH == "$screen_w" && $HEIGHT == "$screen_h" ]] ||
  fail "window is ${WIDTH}x${HEIGHT} at $X,$Y; maximised it must be ${screen_w}x${screen_h} at 0,0"

# The help window opens by itself within two seconds of the start, above the
# main window, and the title line stands across the top of the main window.
help_title='^Instructions for Settings utility$'
help=$(window_shown "$help_title" 2) || true
[[ -n $help ]] && (($(date +%s%N) - started <= 2000000000)) ||
  fail "no window titled 'Instructions for Settings utility' within 2 s of the start; output: $(cat "$work/settings.log")"
echo "help window up $((($(date +%s%N) - started) / 1000000)) ms after the start"
helpshot=$outdir/realwindow-help.png
import -display "$DISPLAY" -window root "$helpshot" 2>"$work/import.log" || fail "screenshot failed: $(cat "$work/import.log")"
eval "$(xdotool getwindowgeometry --shell "$help" | sed 's/^/H/')"
# Inside the help text's box, left of the text: its light grey, not the card.
c=$(convert "$helpshot" -format "%[hex:p{$((HX + 3)),$((HY + HHEIGHT / 2))}]" info:)
[[ ${c:0:6} == DDDDDD ]] ||
  fail "the help window at $HX,$HY (${HWIDTH}x${HHEIGHT}) shows #${c:0:6} in its text box, not #DDDDDD (screenshot: $helpshot)"
# The menu bar ends at the first white row at the right edge; the title's
# dark text lies in the rows below it, centred on the screen.
menu=$(convert "$helpshot" -crop "1x100+$((screen_w - 1))+0" +repage -depth 8 txt:- |
  awk -F'[,:]' '/#FFFFFF/ { print $2; exit }')
[[ -n $menu ]] || fail "no white client area within 100 rows of the top (screenshot: $helpshot)"
box=$(convert "$helpshot" -crop "${screen_w}x40+0+$menu" +repage -threshold 50% -format "%@" info:)
[[ $box =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || fail "no title line below the menu bar ($box; screenshot: $helpshot)"
read -r tw th tx ty <<<"${BASH_REMATCH[*]:1}"
((tw > 200 && th >= 12 && ty < 10 && ${tx} + tw / 2 - screen_w / 2 <= 3 && screen_w / 2 - tx - tw / 2 <= 3)) ||
  fail "the title line's text is ${tw}x${th} at $tx,$((ty + menu)); it must be a wide line centred at the top (screenshot: $helpshot)"
echo "help window above the main window, title line ${tw}x${th} centred at the top"

# Enter in the help window hides it and starts the tour.
focus_window "$help"
xdotool key Return
window_gone "$help_title" 2 || fail "the help window stays after Enter"
echo "Enter hid the help window"
# Start begins the tour at the first base-address circle: its popup opens
# pinned, so it stays while the pointer is away from it.
tour=$(window_shown '^Base Address$' 2) || fail "the tour opened no window titled 'Base Address'"
xdotool mousemove $((screen_w - 1)) $((screen_h - 1))
holds_for 0.6 "the tour's 'Base Address' to stay shown" window_up '^Base Address$' >/dev/null ||
  fail "the tour's 'Base Address' window is not pinned"
focus_window "$tour"
xdotool key Escape
window_gone '^Base Address$' 2 || fail "Escape left the tour's 'Base Address' window up"
echo "the tour opened 'Base Address' pinned; Escape hid it"

# Help > Technical Support shows the support window; Escape hides it.
tech=$(open_from_menu_bar "$wid" h t 'Technical Support') ||
  fail "Help > Technical Support showed no 'Technical Support' window"
# Placed by the system, and no manager here to place it: not at 0,0 over the
# menu bar, but a step in from the main window's corner, inside the screen.
where=$(placed_clear_of_menu "$tech" $screen_w $screen_h) ||
  fail "the 'Technical Support' window is $where: over the menu bar or off the screen"
focus_window "$tech"
xdotool key Escape
window_gone '^Technical Support$' 2 || fail "Escape left the 'Technical Support' window up"
echo "Help > Technical Support showed its window, Escape hid it"

# Help > How to use this program shows the help window again.
again=$(open_from_menu_bar "$wid" h o 'Instructions for Settings utility') || fail "Help > How to use this program did not show the help window again"
[[ $again == "$help" ]] || fail "Help > How to use this program showed another window ($again, not $help)"
focus_window "$help"
xdotool key Return
window_gone "$help_title" 2 || fail "the help window stays after the second Enter"
echo "Help > How to use this program showed the same help window again"
tour=$(window_shown '^Base Address$' 2) || fail "the second tour opened no 'Base Address' window"
focus_window "$tour"
xdotool key Escape
window_gone '^Base Address$' 2 || fail "Escape left the second tour's 'Base Address' window up"

# The board image centres itself on the form's outer size: the picture lies at
# ((W-600)/2, (H-362)/2) of the client area, which starts below the menu bar.
# Without a window manager the outer frame is the whole screen. A little fuzz
# forgives rounding only.
pic_x=$(((screen_w - pic_w) / 2))
shot=$outdir/realwindow.png
convert "$board" -depth 8 -fill black -draw "$mask" "$work/board.ppm"
# Differing pixels between the picture and the screen at row y of the band.
differ_at() {
  local ae
  ae=$(convert "$work/band.ppm" -crop "${pic_w}x${pic_h}+0+$1" +repage -fill black -draw "$mask" ppm:- |
    compare -fuzz 2% -metric AE - "$work/board.ppm" null: 2>&1)
  ae=${ae%%.*}
  [[ $ae =~ ^[0-9]+$ ]] || { miss "compare failed: $ae"; return 1; }
  echo "$ae"
}
# Sets reason to why a look failed, and tells it to standard error for the wait.
miss() {
  reason=$1
  echo "$1" >&2
}
check_screen() {
  local diagnose=$1
  import -display "$DISPLAY" -window root "$shot" 2>"$work/import.log" || { miss "screenshot failed: $(cat "$work/import.log")"; return 1; }
  # The main window is white; the root (black) must show nowhere at the edges.
  local p c
  for p in 0,$((screen_h - 1)) $((screen_w - 1)),$((screen_h - 1)) 0,$((screen_h / 2)) $((screen_w - 1)),$((screen_h / 2)); do
    c=$(convert "$shot" -format "%[hex:p{$p}]" info:)
    [[ ${c:0:6} == FFFFFF ]] || { miss "pixel $p is #${c:0:6}, not the white of the main window"; return 1; }
  done
  # The menu bar: the rows above the first white one at the right edge.
  local menu
  menu=$(convert "$shot" -crop "1x100+$((screen_w - 1))+0" +repage -depth 8 txt:- |
    awk -F'[,:]' '/#FFFFFF/ { print $2; exit }')
  [[ -n $menu ]] || { miss "no white client area within 100 rows of the top"; return 1; }
  ((menu >= 10)) || { miss "no menu bar above the client area (client starts at row $menu)"; return 1; }
  local y=$(((screen_h - pic_h) / 2 + menu)) ae
  convert "$shot" -crop "${pic_w}x${screen_h}+${pic_x}+0" +repage -depth 8 "$work/band.ppm"
  ae=$(differ_at "$y") || return 1
  # At most 1% of the picture may differ (a caret or a highlight at most).
  if ((ae * 100 > pic_w * pic_h)); then
    miss "card picture not at $pic_x,$y (menu bar $menu px): $ae of $((pic_w * pic_h)) pixels differ"
    ((diagnose)) || return 1
    local dy found=''
    for dy in $(seq -40 40); do
      ((y + dy >= 0 && y + dy + pic_h <= screen_h)) || continue
      ae=$(differ_at $((y + dy))) || return 1
      if ((ae * 100 <= pic_w * pic_h)); then found=$((y + dy)); break; fi
    done
    [[ -n $found ]] && reason+="; it is at $pic_x,$found instead"
    return 1
  fi
  board_y=$y
  echo "card picture at $pic_x,$y below a menu bar of $menu px, $ae pixels differ outside the circles"
}
# The window may be mapped before its first paint: look again for a while.
# Only a look after the wait ran out searches where the picture went instead.
reason=''
if ! wait_until 5 "the card picture centred below the menu bar" check_screen 0; then
  process_running "$app_pid" || fail "program ended early; output: $(cat "$work/settings.log")"
  check_screen 1 2>/dev/null
  fail "$reason (screenshot: $shot)"
fi
echo "screenshot: $shot"

# Each circle on screen, pixel for pixel, against the look it must show:
# circles_show NAME=LOOK... (LOOK plain, lit or bright), from a fresh screenshot.
circles_show() {
  import -display "$DISPLAY" -window root "$shot" 2>"$work/import.log" || { miss "screenshot failed: $(cat "$work/import.log")"; return 1; }
  local c name l t w h want ae
  for c in "${circles[@]}"; do
    read -r name l t w h <<<"$c"
    want=plain
    [[ " $* " == *" $name=lit "* ]] && want=lit
    [[ " $* " == *" $name=bright "* ]] && want=bright
    ae=$(convert "$shot" -crop "${w}x${h}+$((pic_x + l))+$((board_y + t))" +repage ppm:- |
      compare -metric AE - "$work/looks/${name}_$want.png" null: 2>&1)
    ae=${ae%%.*}
    [[ $ae =~ ^[0-9]+$ ]] || { miss "compare failed for $name: $ae"; return 1; }
    ((ae == 0)) || { miss "circle $name does not show its $want look: $ae of $((w * h)) pixels differ"; return 1; }
  done
}
wait_until 5 "all six circles in their plain look" circles_show || fail "$reason (screenshot: $shot)"
echo "all six circles show their plain look over the picture"

# The screen point at the middle of a circle.
circle_centre() {
  local c name l t w h
  for c in "${circles[@]}"; do
    read -r name l t w h <<<"$c"
    [[ $name == "$1" ]] && { echo "$((pic_x + l + w / 2)) $((board_y + t + h / 2))"; return 0; }
  done
  return 1
}
# The id of the shown window titled exactly $1, waiting a second at most.
shown() { window_shown "^$1\$" 1; }
# Waits up to 4 s for window $1 to be shown (want 1) or hidden (want 0).
wait_window() {
  if (($2)); then window_shown "^$1\$" 4 >/dev/null; else window_gone "^$1\$" 4; fi
}
# Window $1 stays shown at every look for a while, the pointer away from it.
stays_shown() {
  holds_for 0.6 "'$1' to stay shown" window_up "^$1\$" >/dev/null
}
# Clicks the button at a popup's client point X, Y (no frame without a window
# manager). The pause between the move and the click only paces the input as
# a hand does; X delivers both in order, and a wait follows.
click_in() {
  local id
  id=$(shown "$1") || return 1
  eval "$(xdotool getwindowgeometry --shell "$id")"
  xdotool mousemove $((X + $2)) $((Y + $3))
  sleep 0.2
  xdotool click 1
}
# A spot of the bare board, under no circle and no popup.
bare_x=$((pic_x + 150)) bare_y=$((board_y + 100))
pointer_to_circle() { read -r cx cy <<<"$(circle_centre "$1")" && xdotool mousemove "$cx" "$cy"; }

# The real pointer onto BaseC lights the four base-address circles, and only
# them; their popup opens and, being the active window, makes them bright.
pointer_to_circle BaseC
wait_until 5 "BaseA to BaseD bright, the others plain" circles_show BaseA=bright BaseB=bright BaseC=bright BaseD=bright ||
  fail "pointer on BaseC: $reason (screenshot: $shot)"
echo "pointer on BaseC: BaseA to BaseD bright, IRQ and Load plain"
wait_window 'Base Address' 1 || fail "pointer on BaseC: no window titled 'Base Address'"
echo "pointer on BaseC: the window 'Base Address' is shown"
xdotool mousemove $bare_x $bare_y
wait_window 'Base Address' 0 || fail "pointer on the bare board: 'Base Address' still shown"
echo "pointer on to the bare board: 'Base Address' hidden"

# Onto the IRQ circle and straight into its window: it stays; out of the window: it goes.
pointer_to_circle IRQ
wait_window 'IRQ Level' 1 || fail "pointer on IRQ: no window titled 'IRQ Level'"
eval "$(xdotool getwindowgeometry --shell "$(shown 'IRQ Level')")"
xdotool mousemove $((X + 20)) $((Y + 20))
stays_shown 'IRQ Level' || fail "pointer from IRQ into its window: 'IRQ Level' closed"
xdotool mousemove $bare_x $bare_y
wait_window 'IRQ Level' 0 || fail "pointer out of 'IRQ Level' onto the board: still shown"
echo "IRQ: its window stays while the pointer is in it and goes when the pointer leaves it"

# From the IRQ circle into its window along the way a hand takes, 4 px every
# 5 ms over the bare board between them: the window waits for the pointer.
pointer_to_circle IRQ
wait_window 'IRQ Level' 1 || fail "pointer on IRQ again: no window titled 'IRQ Level'"
eval "$(xdotool getwindowgeometry --shell "$(shown 'IRQ Level')")"
read -r cx cy <<<"$(circle_centre IRQ)"
tx=$((X + 10)) ty=$((Y + HEIGHT / 2))
steps=$(((tx - cx) / 4))
for ((i = 1; i <= steps; i++)); do
  echo "mousemove $((cx + (tx - cx) * i / steps)) $((cy + (ty - cy) * i / steps))"
  echo "sleep 0.005"
done >"$work/path"
xdotool - <"$work/path"
stays_shown 'IRQ Level' || fail "pointer from IRQ to its window step by step: 'IRQ Level' closed on the way"
xdotool mousemove $bare_x $bare_y
wait_window 'IRQ Level' 0 || fail "pointer out of 'IRQ Level' after the way there: still shown"
echo "IRQ: its window waits for a pointer on its way there, a few pixels at a time"

# A click on the Load circle keeps its window when the pointer leaves.
pointer_to_circle Load
wait_window 'Load' 1 || fail "pointer on Load: no window titled 'Load'"
xdotool click 1
xdotool mousemove $bare_x $bare_y
stays_shown 'Load' || fail "Load clicked: its window closed when the pointer left"
echo "Load clicked: its window stays when the pointer leaves"

# Next from "Load" opens "Base Address" (the next entry, wrapping round).
eval "$(xdotool getwindowgeometry --shell "$(shown 'Load')")"
click_in 'Load' $(((WIDTH - 58) / 2 + 29)) $((HEIGHT - 44 + 12)) || fail "no 'Load' window to click Next in"
wait_window 'Base Address' 1 || fail "Next from 'Load': no 'Base Address'"
wait_window 'Load' 0 || fail "Next from 'Load': 'Load' still shown"
xdotool mousemove $bare_x $bare_y
stays_shown 'Base Address' || fail "Next from 'Load': 'Base Address' is not pinned"
echo "Next from 'Load' opens 'Base Address', pinned"

# Done hides it.
eval "$(xdotool getwindowgeometry --shell "$(shown 'Base Address')")"
click_in 'Base Address' $((WIDTH - 64 + 29)) $((HEIGHT - 44 + 12)) || fail "no 'Base Address' window to click Done in"
wait_window 'Base Address' 0 || fail "Done: 'Base Address' still shown"
echo "Done hides 'Base Address'"

# Alt+S then I opens "IRQ Level" pinned; Escape in it hides it.
open_from_menu_bar "$wid" s i 'IRQ Level' >/dev/null || fail "Alt+S, I: no window titled 'IRQ Level'"
xdotool mousemove $bare_x $bare_y
xdotool mousemove $((screen_w - 1)) $((screen_h - 1))
stays_shown 'IRQ Level' || fail "Alt+S, I: 'IRQ Level' is not pinned"
focus_window "$(shown 'IRQ Level')"
xdotool key Escape
wait_window 'IRQ Level' 0 || fail "Escape: 'IRQ Level' still shown"
echo "Alt+S, I opens 'IRQ Level' pinned; Escape hides it"

# What a box of a popup holds: select it all, copy it, read the clipboard.
clipboard_tool=$(dirname "$looks_tool")/clipboard_text
[[ -x $clipboard_tool ]] || fail "no clipboard helper at $clipboard_tool"
# One look: the focused box, all of it copied, reads $1 on the clipboard
# (sets text). Copied again at each look: the copy and the box's own
# handling of the keys before it come in their own time.
box_reads_now() {
  xdotool key ctrl+a ctrl+c
  text=$("$clipboard_tool" 2>/dev/null)
  [[ $text == "$1" ]] || { echo "the box reads '$text'" >&2; return 1; }
}
box_reads() { wait_until 3 "the box to read '$1'" box_reads_now "$1"; }
# Screen pixels of W x H at X, Y against a picture computed offscreen, with
# the rectangles of MASK_FILE ("x0,y0 x1,y1" lines) left out; prints the
# number of differing pixels.
differing() {
  local x=$1 y=$2 w=$3 h=$4 picture=$5 mask_file=${6:-} draw='' r ae
  if [[ -n $mask_file ]]; then
    while read -r r; do draw+=" rectangle $r"; done <"$mask_file"
  fi
  import -display "$DISPLAY" -window root "$shot" 2>"$work/import.log" || { echo "screenshot failed"; return 1; }
  if [[ -n $draw ]]; then
    convert "$picture" -fill black -draw "$draw" "$work/want.ppm"
    ae=$(convert "$shot" -crop "${w}x${h}+${x}+${y}" +repage -fill black -draw "$draw" ppm:- |
      compare -metric AE - "$work/want.ppm" null: 2>&1)
  else
    ae=$(convert "$shot" -crop "${w}x${h}+${x}+${y}" +repage ppm:- | compare -metric AE - "$picture" null: 2>&1)
  fi
  echo "${ae%%.*}"
}
open_from_menu() {
  local id
  id=$(open_from_menu_bar "$wid" s "$2" "$1") || fail "Alt+S, $2: no window titled '$1'"
  eval "$(xdotool getwindowgeometry --shell "$id")"
  focus_window "$id"
}

# The pauses between the clicks and keys below only pace the input as a hand
# does: X delivers it in order, and every check after them waits for its
# condition.

# Base address: 2a8 typed and Enter. The box reads 2A8 and the switches on
# the screen are those of a bank drawn for 2A8 offscreen (text cells masked).
open_from_menu 'Base Address' b
xdotool mousemove $((X + 60 + 20)) $((Y + 8 + 10)) click 1
sleep 0.2
xdotool key ctrl+a
xdotool type --delay 50 2a8
xdotool key Return
box_reads 2A8 || fail "base address: after 2a8 and Enter the box reads '$text', not 2A8"
# One look: the switches drawn as the bank for 2A8 (sets ae).
switches_show_2a8() {
  ae=$(differing $((X + 32)) $((Y + 32)) 102 61 "$work/looks/base_2A8.png" "$work/looks/base_2A8_mask.txt")
  [[ $ae == 0 ]] || { echo "$ae pixels differ" >&2; return 1; }
}
wait_until 3 "the switches of 2A8" switches_show_2a8 || fail "base address: the switches on the screen differ from a bank set for 2A8 in $ae pixels (screenshot: $shot)"
echo "base address: 2a8 and Enter give 2A8 in the box and the switches of 2A8 on the screen"
# Typed characters beyond one byte go through the box's filter as every other
# does: none of them reaches the box. (The interrupt box below, which filters
# nothing, shows that the same keys do arrive.)
xdotool key ctrl+a
xdotool type --delay 50 '3€ıİא😀f8'
box_reads 3F8 || fail "base address: after 3€ıİא😀f8 typed the box reads '$text', not 3F8"
echo "base address: characters beyond one byte typed on X11 never reach the box"

# Interrupt: the jumper of IRQ6 clicked, then IRQ10 chosen with the keyboard
# in the box; one jumper drawn closed each time, the others open.
jumpers_show() {
  local k ae want
  for k in $(seq 11); do
    want=open
    ((k == $1)) && want=closed
    ae=$(differing $((X + 80)) $((Y + 18 * k - 18)) 34 18 "$work/looks/jumper_$want.png")
    [[ $ae == 0 ]] || { miss "jumper $k is not drawn $want ($ae pixels differ)"; return 1; }
  done
}
open_from_menu 'IRQ Level' i
xdotool mousemove $((X + 80 + 17)) $((Y + 72 + 9)) click 1
wait_until 3 "the jumper of IRQ6 alone closed" jumpers_show 5 || fail "interrupt: after a click on the jumper of IRQ6, $reason (screenshot: $shot)"
xdotool mousemove $((X + 12 + 20)) $((Y + 21 + 10)) click 1
sleep 0.2
xdotool key Down Down
wait_until 3 "the jumper of IRQ10 alone closed" jumpers_show 7 ||
  fail "interrupt: after IRQ10 chosen with the keyboard, $reason (screenshot: $shot)"
box_reads IRQ10 || fail "interrupt: the box reads '$text', not IRQ10"
echo "interrupt: the jumper of IRQ6 and then IRQ10 chosen in the box are each the one jumper drawn closed"
# The same characters reach a box without a filter, as typed. xdotool types
# each by binding a spare key to it for a moment, and a key that comes while
# the program still has the old binding types something else: each character
# is looked for, and typed once more if it did not come.
xdotool key ctrl+a BackSpace
typed=''
for c in € ı א 😀; do
  # Up to five tries; what a stale binding typed instead is taken back
  # first, so that the box reads what it did before each try. (An empty box
  # cannot be read: copying nothing leaves the clipboard as it was.)
  for try in 1 2 3 4 5; do
    # The look before selected the whole box: the character goes at its end.
    xdotool key End
    xdotool type "$c"
    box_reads "$typed$c" && break
    ((try == 5)) && fail "interrupt: after $typed$c typed the box reads '$text': the keys do not arrive as typed"
    if [[ -z $typed ]]; then
      xdotool key ctrl+a BackSpace
    else
      for _ in 1 2 3 4; do
        box_reads_now "$typed" 2>/dev/null && break
        xdotool key End BackSpace
      done
      box_reads "$typed" || fail "interrupt: the box reads '$text' and cannot be brought back to '$typed'"
    fi
    # The next try once the box holds its text: a key that a stale binding
    # garbled may still come.
    holds_for 0.2 "the box to keep reading '$typed'" box_reads_now "$typed" ||
      fail "interrupt: the box does not keep reading '$typed'"
  done
  typed+=$c
done
xdotool key ctrl+a
xdotool type --delay 50 IRQ10
box_reads IRQ10 || fail "interrupt: after IRQ10 typed again the box reads '$text'"

# Termination: a click on the jumper, and the box shows the termination.
open_from_menu 'Load' l
# The jumper stands after the combo box, which is as wide as its longest item
# needs in the font drawn: found on its row by its yellow pins.
import -display "$DISPLAY" -window root "$work/load.png" 2>"$work/import.log" || fail "screenshot failed: $(cat "$work/import.log")"
pin=$(convert "$work/load.png" -crop "100x1+$((X + 133))+$((Y + 19 + 9))" +repage -depth 8 txt:- |
  sed -nE 's/^([0-9]+),0: *\(([0-9]+),([0-9]+),([0-9]+).*/\1 \2 \3 \4/p' | awk '$2 > 200 && $3 > 200 && $4 < 120 { print $1; exit }')
[[ -n $pin ]] || fail "termination: no jumper pins on the Load window's row (screenshot: $work/load.png)"
xdotool mousemove $((X + 133 + pin + 4)) $((Y + 19 + 9)) click 1
sleep 0.3
xdotool mousemove $((X + 9 + 40)) $((Y + 21 + 10)) click 1
box_reads '120 ohm TRx+ to TRx-' || fail "termination: after a click on the jumper the box reads '$text'"
echo "termination: a click on the jumper shows '120 ohm TRx+ to TRx-'"

# File > Exit with real key events.
focus_window "$wid"
xdotool key alt+f
wait_until 5 "the File menu to open" menu_open || fail "Alt+F opened no menu"
xdotool key e
wait_exit 5 "the program to end after Alt+F, E" "$app_pid" || fail "program still running 5 s after Alt+F, E"
app_pid=''
((exit_code == 0)) || fail "program exited with code $exit_code after File > Exit; output: $(cat "$work/settings.log")"
echo "PASS: maximised window, help window and title line, the tour, Help menu windows, card centred, circles plain and bright as computed offscreen, popups opened, kept and closed by pointer, clicks, menu and keys, base address, interrupt and termination set in them as drawn offscreen, File > Exit ended the program with code 0"
