#!/usr/bin/env bash
# The real program on Wayland, in two rounds.
# 1. A headless Weston (no input devices at all): the help window must come
#    up by itself.
# 2. Weston on its X11 backend inside Xvfb, whose seat has a real keyboard and
#    pointer fed from the X server: xdotool's events reach the program as
#    Wayland input. The popups and the help window are panels inside the
#    main window, each where the program places it; they open by pointer and
#    by keyboard, move by their caption, close by every way there is and
#    stay closed, and File > Exit ends the program with code 0.
# The main window is a toplevel of the protocol log (WAYLAND_DEBUG); the
# panels inside it are found pixel for pixel in screenshots (find_panels).
#   weston_test.sh SETTINGS FIND_PICTURE OUTDIR CIRCLE_LOOKS FIND_PANELS LAYOUT
set -uo pipefail

settings=$1 finder=$2 outdir=$3 looks_tool=$4 panel_finder=$5 layout=$6

fail() {
  echo "FAIL: $*" >&2
  [[ -n ${log:-} && -f $log ]] && cp "$log" "$outdir/" 2>/dev/null
  exit 1
}
. "$(dirname "${BASH_SOURCE[0]}")/../../tools/xwindows.sh"
need_tools weston weston-screenshooter weston-debug convert Xvfb xdotool import
[[ -x $settings ]] || fail "no program at $settings"
[[ -x $finder ]] || fail "no picture finder at $finder"
[[ -x $panel_finder ]] || fail "no panel finder at $panel_finder"
[[ -r $layout ]] || fail "no layout at $layout"
mkdir -p "$outdir"
failure_shots "$outdir" weston
weston_pid='' app_pid='' xvfb_pid=''
make_work app_pid weston_pid xvfb_pid
chmod 700 "$work"
# The screen as Weston composes it, into the PNG file given: for the looks
# below and for a wait that runs out.
take_screenshot() {
  local raw
  rm -f "$work"/wayland-screenshot-*.png
  (cd "$work" && timeout 20 weston-screenshooter >/dev/null 2>&1) || { echo "weston-screenshooter failed" >&2; return 1; }
  raw=$(ls "$work"/wayland-screenshot-*.png 2>/dev/null | head -n1)
  [[ -n $raw ]] || { echo "weston-screenshooter wrote no picture" >&2; return 1; }
  mv "$raw" "$1"
}

export XDG_RUNTIME_DIR=$work
start_weston headless 1280 1024 || fail "no Weston"
unset DISPLAY
# Under AddressSanitizer, the slow unwinder: only it finds the frames of
# Mesa's EGL driver, unloaded at the end, that tests/lsan.supp names.
[[ -n ${ASAN_OPTIONS+set} ]] && export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}fast_unwind_on_malloc=0

log=$work/settings.log
QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=client "$settings" >"$log" 2>&1 &
app_pid=$!
watch_pids="$app_pid $weston_pid"

# What the board first shows: the picture with every circle in its plain look.
board_looks "$looks_tool" "$work/looks"
convert "$work/looks/board.png" -depth 8 "$work/board.ppm"
# The options set on the way change the switches and jumpers on the left
# of the card; the picture is looked for from column $card_cut on.
card_cut=200
convert "$work/looks/board.png" -crop "+$card_cut+0" +repage -depth 8 "$work/board-right.ppm"

# Whether the window titled $1 is up now.
mapped() {
  awk -v t="$1" '
    index($0, "set_title(\"" t "\")") && match($0, /xdg_toplevel@[0-9]+/) { id = substr($0, RSTART, RLENGTH); on = 1 }
    on && index($0, "-> " id ".destroy()") { on = 0 }
    END { exit on ? 0 : 1 }' "$log" && return 0
  echo "no window titled '$1' up" >&2
  return 1
}
unmapped() {
  mapped "$1" 2>/dev/null || return 0
  echo "the window titled '$1' is up" >&2
  return 1
}
# Waits up to 4 s for the window titled $1 to be up (want 1) or down (want 0).
wait_mapped() {
  if (($2)); then
    wait_until 4 "the window '$1' up" mapped "$1"
  else
    wait_until 4 "the window '$1' down" unmapped "$1"
  fi
}
# Where Weston shows the window titled $1 (frame included): sets win_l,
# win_t, win_r, win_b. Only the compositor knows; it tells through its
# scene-graph debug stream (weston --debug).
window_box() {
  local box
  box=$(weston-debug scene-graph 2>/dev/null | awk -v t="top-level window '$1'" '
    index($0, t) { want = 1; next }
    want && /position:/ { gsub(/[(),>-]/, " "); print $2, $3, $4, $5; exit }')
  [[ -n $box ]] || return 1
  read -r win_l win_t win_r win_b <<<"$box"
}
# One look for the card picture on the screen, opaque: sets pic_x and pic_y.
# The screen is flattened onto magenta, so a see-through pixel cannot match
# the picture, which has none of that colour.
card_shown() {
  local result
  take_screenshot "$shot" || return 1
  convert "$shot" -background magenta -flatten -depth 8 "$work/screen.ppm" || return 1
  result=$("$finder" "$work/screen.ppm" "$work/board-right.ppm") || { echo "$result" >&2; return 1; }
  read -r pic_x pic_y <<<"$result"
  pic_x=$((pic_x - card_cut))
}
# Finds the card picture within 9 s (sets pic_x, pic_y).
find_card() {
  shot=$outdir/weston.png
  wait_until 9 "the card picture opaque on the Weston screen" card_shown ||
    fail "card picture not found on the Weston screen (screenshot: $shot); program output: $(tail -n 40 "$log")"
}
# The first pixel of colour $3 (RRGGBB) in screenshot $1 along the line of
# $2 (a crop geometry of one row or column), counted from its start; none: -1.
first_of() {
  convert "$1" -crop "$2" +repage -depth 8 txt:- |
    awk -v c="#$3" 'NR > 1 && toupper($3) == toupper(c) { split($1, p, /[,:]/); print (p[1] > p[2] ? p[1] : p[2]); f = 1; exit }
                    END { if (!f) print -1 }'
}
# Where the main window's client area starts inside its frame on the screen
# shot $1 (the window's decoration and menu bar above it): sets cli_dx,
# cli_dy. The client area's own colour is taken near the frame's bottom-left.
client_inset() {
  local colour
  window_box Setup || fail "Weston shows no 'Setup'"
  colour=$(convert "$1" -crop "1x1+$((win_l + 10))+$((win_b - 10))" +repage -depth 8 txt:- |
    awk 'NR > 1 { print substr($3, 2, 6) }')
  cli_dy=$(first_of "$1" "1x200+$((win_l + 5))+$win_t" "$colour")
  ((cli_dy > 0)) || fail "no client area below the main window's menu bar in $1"
  cli_dx=$(first_of "$1" "40x1+$win_l+$((win_t + cli_dy + 5))" "$colour")
  ((cli_dx >= 0)) || fail "no client area inside the main window's left edge in $1"
}
# The panels on the screen now, one line each: LEFT TOP WIDTH HEIGHT CAPTION_COLOUR.
panels_shown() {
  shot=$outdir/weston-panels.png
  take_screenshot "$shot" || return 1
  convert "$shot" -background magenta -flatten -depth 8 "$work/panels.ppm" || return 1
  "$panel_finder" "$work/panels.ppm"
}
# One look: exactly one panel is up (sets pan_l, pan_t, pan_w, pan_h, pan_c).
one_panel() {
  local list
  list=$(panels_shown) || return 1
  [[ $(wc -l <<<"$list") == 1 && -n $list ]] || { echo "panels up: ${list:-none}" >&2; return 1; }
  read -r pan_l pan_t pan_w pan_h pan_c <<<"$list"
}
# Whether the caption colour $1 (RRGGBB) is the active one: the selection's
# blue, where an inactive caption is grey.
active_caption() {
  local r=$((16#${1:0:2})) b=$((16#${1:4:2}))
  ((b > r + 60))
}
# One look: no panel is up.
no_panel() {
  local list
  list=$(panels_shown) || return 1
  [[ -z $list ]] || { echo "panels up: $list" >&2; return 1; }
}
# One look: one panel is up with its top-left at $1,$2 (sets pan_*).
panel_at() {
  one_panel || return 1
  ((pan_l == $1 && pan_t == $2)) || { echo "the panel is at $pan_l,$pan_t, not $1,$2" >&2; return 1; }
}
help_title='Instructions for Settings utility'
# No seat, so no keyboard focus and no activation: the help window comes all the same.
wait_until 9 "the help window up" one_panel || fail "no help window on the headless Weston; output: $(tail -n 40 "$log")"
grep -q 'set_app_id("com.orvan.QSX44Settings")' "$log" || fail "the windows do not carry the desktop file name as their app id"
echo "PASS: the help window came up without a seat; the windows carry the app id com.orvan.QSX44Settings"
end_processes "$app_pid" "$weston_pid"
app_pid='' weston_pid=''

# Round 2: Weston inside Xvfb, input through the X server. The X screen is
# a little larger than Weston's output window, so that the pointer can be
# outside it: see sync_pointer.
screen_w=1280 screen_h=1024
start_xvfb "$work" -screen 0 $((screen_w + 16))x$((screen_h + 16))x24 || fail "no X server"
start_weston x11 $screen_w $screen_h || fail "no Weston inside the X server"
# Weston's output window lies at the X screen's 0,0: X coordinates are Weston's.
# Without a window manager the keys go to the X window under the pointer.
park() { xdotool mousemove $((screen_w - 2)) $((screen_h - 2)); }
# Weston's X11 backend takes the X pointer's place only when the pointer
# enters its window, and follows its moves after that: out of the window and
# back puts both at one place. The pause only paces the moves.
sync_pointer() {
  xdotool mousemove $((screen_w + 8)) $((screen_h + 8))
  sleep 0.2
  park
}
# One look: a window of the program holds the keyboard.
has_keyboard() {
  tac "$log" | grep -m1 -E 'wl_keyboard@[0-9]+\.(enter|leave)\(' | grep -q '\.enter(' && return 0
  echo "the keyboard's last news is a leave, or none" >&2
  return 1
}
# Waits up to 4 s for a window of the program to hold the keyboard (Weston
# hands it back a while after a window closes).
wait_focus() {
  wait_until 4 "a window of the program to hold the keyboard" has_keyboard ||
    fail "no window of the program holds the keyboard"
}
# Whether the window titled $1 holds the keyboard: a new window gets it a
# moment after it shows, and a key sent before that goes to the window that
# had it. Object ids are used again once destroyed, so a surface made anew
# loses the title it had.
keyboard_on() {
  awk -v t="$1" '
      match($0, /get_xdg_surface\(new id xdg_surface@[0-9]+, wl_surface@[0-9]+\)/) {
        split(substr($0, RSTART, RLENGTH), p, /[ ,()]+/); xs[p[4]] = p[5]; delete title[p[5]] }
      match($0, /xdg_surface@[0-9]+\.get_toplevel\(new id xdg_toplevel@[0-9]+\)/) {
        split(substr($0, RSTART, RLENGTH), p, /[ .()]+/); surface[p[5]] = xs[p[1]] }
      match($0, /xdg_toplevel@[0-9]+\.set_title\(/) {
        id = substr($0, RSTART, RLENGTH - 11); v = substr($0, RSTART + RLENGTH + 1)
        title[surface[id]] = substr(v, 1, index(v, "\")") - 1) }
      match($0, /wl_keyboard@[0-9]+\.enter\([0-9]+, wl_surface@[0-9]+/) {
        split(substr($0, RSTART, RLENGTH), p, /, /); focus = p[2] }
      /wl_keyboard@[0-9]+\.leave\(/ { focus = "" }
      END { if (focus != "" && title[focus] == t) exit 0
            print "the keyboard is on " (focus == "" ? "no window" : "\"" title[focus] "\"") > "/dev/stderr"; exit 1 }' "$log"
}
wait_focus_on() {
  wait_until 4 "the '$1' window to hold the keyboard" keyboard_on "$1" ||
    fail "the '$1' window did not get the keyboard"
}
# One look: the latest popup (a menu) is open, Weston having configured it.
popup_open() {
  awk '
    match($0, /get_popup\(new id xdg_popup@[0-9]+/) { id = substr($0, RSTART, RLENGTH); sub(/.*@/, "", id); on = 0 }
    id != "" && index($0, "xdg_popup@" id ".configure(") { on = 1 }
    id != "" && (index($0, "-> xdg_popup@" id ".destroy()") || index($0, "xdg_popup@" id ".popup_done(")) { id = ""; on = 0 }
    END { exit on ? 0 : 1 }' "$log" && return 0
  echo "no popup open" >&2
  return 1
}
# Alt+key held down until the menu is open: Weston grants a menu's popup grab
# only for the latest input event, which a quick release would replace. The
# pause after the release only paces the keys that follow.
alt_key() {
  wait_focus
  xdotool keydown alt keydown "$1"
  wait_until 4 "the menu of Alt+$1 to open" popup_open || fail "Alt+$1 opened no menu"
  xdotool keyup "$1" keyup alt
  sleep 0.2
}
sync_pointer
log=$work/settings-x11.log
QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=client "$settings" >"$log" 2>&1 &
app_pid=$!
watch_pids="$app_pid $weston_pid"
wait_mapped Setup 1 || fail "no main window on Weston (X11); output: $(tail -n 40 "$log")"
mapped "$help_title" 2>/dev/null && fail "the help window is a window of its own, not a panel inside the main window"
wait_until 9 "the help window up" one_panel || fail "no help window on Weston (X11); output: $(tail -n 40 "$log")"
wait_focus_on Setup

# Keyboard: Enter in the help window starts the tour, whose popup Escape closes.
xdotool key Return
# One look: the one panel up is narrower than the help window (a popup).
popup_panel() {
  one_panel || return 1
  ((pan_w < 300)) || { echo "the panel up is ${pan_w} px wide" >&2; return 1; }
}
wait_until 4 "the tour's popup in place of the help window" popup_panel ||
  fail "Enter in the help window opened no popup"
# Its place on this first show, checked once the board is found.
first_base="$pan_l $pan_t"
xdotool key Escape
wait_until 4 "no panel up" no_panel || fail "Escape left the tour's popup up"
echo "PASS: Enter in the help window started the tour; Escape closed its popup"

# Nothing over the board now: the card picture is on the screen, opaque.
find_card
echo "PASS: card picture opaque at $pic_x,$pic_y of the Weston screen (screenshot: $shot)"
board_w=$(convert "$work/looks/board.png" -format '%w' info:) board_h=$(convert "$work/looks/board.png" -format '%h' info:)

# Where each popup goes: where its panel lies in the stored layout, moved as
# far as the board has moved (its picture is where the board is now), those
# being client points used as screen points: on the screen, as on X11, higher
# and further left by the client area's inset in the maximised main window.
client_inset "$shot"
echo "the main window's client area starts $cli_dx,$cli_dy inside its frame"
layout_place() {
  awk -v o="object $1:" '
    index($0, o) { want = 1; next }
    want && $1 == "Left" { l = $3 }
    want && $1 == "Top" { t = $3; print l, t; exit }' "$layout"
}
read -r board_l0 board_t0 <<<"$(layout_place BoardImage1)"
declare -A place
for p in Base:BasePanel IRQ:IRQPanel Load:LoadPanel; do
  read -r l t <<<"$(layout_place "${p#*:}")"
  [[ -n $l && -n $t ]] || fail "no place of ${p#*:} in $layout"
  place[${p%%:*}]="$((pic_x + l - board_l0 - cli_dx)) $((pic_y + t - board_t0 - cli_dy))"
done
[[ $first_base == "${place[Base]}" ]] || fail "the tour's 'Base Address' first showed at $first_base, not at ${place[Base]}"

# The help window from the Help menu, centred on the main window as Weston
# shows it (each centring rounds down).
centred() {
  one_panel || return 1
  window_box Setup || { echo "Weston shows no 'Setup'" >&2; return 1; }
  local dx=$((2 * pan_l + pan_w - win_l - win_r)) dy=$((2 * pan_t + pan_h - win_t - win_b))
  ((dx >= -1 && dx <= 1 && dy >= -1 && dy <= 1)) || {
    echo "the help window at $pan_l,$pan_t ${pan_w}x$pan_h is off the middle of the main window" \
      "($win_l,$win_t - $win_r,$win_b) by $dx/2,$dy/2" >&2
    return 1
  }
}
alt_key h
xdotool key o
wait_until 4 "the help window centred on the main window" centred || fail "the help window is not centred"
active_caption "$pan_c" || fail "the help window shows an inactive caption ($pan_c)"
# Escape acts as Start: the tour's popup, at its place.
xdotool key Escape
read -r x y <<<"${place[Base]}"
wait_until 4 "the tour's 'Base Address' at $x,$y" panel_at "$x" "$y" || fail "the tour's popup is not at its place"
xdotool key Escape
wait_until 4 "no panel up" no_panel || fail "Escape left the tour's popup up"
echo "PASS: the help window is centred on the main window; the tour's popup at its place"

# Each popup from the Settings menu by the keys alone: at its place with the
# keyboard (its caption active); moved by its caption, closed with Escape and
# opened again, it is where it was moved to.
declare -A moved
# One look: the screen differs from the shot $1 and holds still (the second
# of two shots alike kept in $2).
settled_after() {
  screen_still "$2" || return 1
  compare -metric AE "$1" "$2" null: >/dev/null 2>&1 && { echo "the screen has not changed" >&2; return 1; }
  return 0
}
keys_entry() {
  local downs=$1 i
  alt_key s
  for ((i = 0; i < downs; ++i)); do
    # Each key once the menu has drawn the last one's highlight: a menu that
    # closes within a few ms of a repaint can make Qt 6.4's Wayland client
    # abort in libwayland, a race inside Qt.
    take_screenshot "$work/menu-before.png" || fail "no screenshot"
    xdotool key Down
    wait_until 4 "the menu to draw its next highlight" settled_after "$work/menu-before.png" "$work/menu-after.png" ||
      fail "the Settings menu did not move its highlight on Down"
  done
  xdotool key Return
}
# A hand's drag from $1,$2 to $3,$4: the press, the way in steps, the release.
drag() {
  local step
  xdotool mousemove "$1" "$2" mousedown 1
  for step in 1 2 3 4 5 6 7 8 9 10; do
    xdotool mousemove --sync $(($1 + ($3 - $1) * step / 10)) $(($2 + ($4 - $2) * step / 10))
  done
  xdotool mouseup 1
}
downs=0
for name in Base IRQ Load; do
  read -r x y <<<"${place[$name]}"
  sync_pointer
  keys_entry $downs
  wait_until 4 "'$name' from the Settings menu at $x,$y" panel_at "$x" "$y" || fail "'$name' is not at its place"
  active_caption "$pan_c" || fail "'$name' opened from the keys without the keyboard (its caption is $pan_c)"
  drag $((x + 30)) $((y + 13)) $((x + 30 - 37)) $((y + 13 + 23))
  moved[$name]="$((x - 37)) $((y + 23))"
  wait_until 4 "'$name' moved by its caption" panel_at $((x - 37)) $((y + 23)) || fail "the drag of its caption did not move '$name'"
  park
  xdotool key Escape
  wait_until 4 "no panel up" no_panel || fail "Escape left '$name' up"
  keys_entry $downs
  wait_until 4 "'$name' shown again where it was moved" panel_at $((x - 37)) $((y + 23)) ||
    fail "'$name' shown again is not where it was moved to"
  # Its bottom-right corner dragged out: larger by as much, in the same place.
  w=$pan_w h=$pan_h
  drag $((pan_l + pan_w - 2)) $((pan_t + pan_h - 2)) $((pan_l + pan_w - 2 + 30)) $((pan_t + pan_h - 2 + 20))
  # The pointer away: screenshots show it, over the frame here.
  park
  grown() { panel_at $((x - 37)) $((y + 23)) && ((pan_w == w + 30 && pan_h == h + 20)) ||
    { echo "'$name' is ${pan_w:-?}x${pan_h:-?}, not $((w + 30))x$((h + 20))" >&2; return 1; }; }
  wait_until 4 "'$name' larger by the drag of its corner" grown || fail "the drag of its corner did not enlarge '$name'"
  xdotool key Escape
  wait_until 4 "no panel up" no_panel || fail "Escape left '$name' up"
  downs=$((downs + 1))
done
echo "PASS: every option from the Settings menu by the keys, each at its place; moved by its caption, each came back where it was left, and grew from its corner"

# The interrupt circle's centre on the screen.
centre=''
for c in "${circles[@]}"; do
  read -r name l t w h <<<"$c"
  [[ $name == IRQ ]] && centre="$((pic_x + l + w / 2)) $((pic_y + t + h / 2))"
done
[[ -n $centre ]] || fail "no IRQ circle among: ${circles[*]}"
read -r cx cy <<<"$centre"
board_x=$((pic_x + 150)) board_y=$((pic_y + 100))
read -r irq_x irq_y <<<"${moved[IRQ]}"

# Pointer: from the circle into its popup step by step keeps it open; from
# there onto the bare board closes it.
sync_pointer
xdotool mousemove "$board_x" "$board_y"
xdotool mousemove "$cx" "$cy"
wait_until 4 "'IRQ Level' up at $irq_x,$irq_y" panel_at "$irq_x" "$irq_y" || fail "the pointer on the IRQ circle at $cx,$cy opened no 'IRQ Level' where it was left"
((board_x < pan_l || board_x >= pan_l + pan_w || board_y < pan_t || board_y >= pan_t + pan_h)) ||
  fail "the bare-board spot $board_x,$board_y lies under 'IRQ Level'"
tx=$((pan_l + pan_w / 2)) ty=$((pan_t + pan_h / 2))
for step in $(seq 1 20); do
  xdotool mousemove --sync $((cx + (tx - cx) * step / 20)) $((cy + (ty - cy) * step / 20))
done
holds_for 0.8 "'IRQ Level' to stay up with the pointer in it" panel_at "$irq_x" "$irq_y" ||
  fail "the way from the IRQ circle into 'IRQ Level' closed it"
xdotool mousemove "$board_x" "$board_y"
wait_until 4 "no panel up" no_panel || fail "the pointer left 'IRQ Level' for the bare board and it stayed up"
echo "PASS: from the IRQ circle step by step into 'IRQ Level' kept it open; onto the bare board closed it"

# The close box, Done and Escape close the popup, pinned by a click on its
# circle; the pointer over the board and over where it was, and another
# panel opened from the Help menu, leave it closed; its circle opens it.
pin_irq_level() {
  sync_pointer
  xdotool mousemove "$board_x" "$board_y"
  xdotool mousemove "$cx" "$cy"
  wait_until 4 "'IRQ Level' up at $irq_x,$irq_y" panel_at "$irq_x" "$irq_y" || fail "the pointer on the IRQ circle opened no 'IRQ Level'"
  xdotool click 1
  pinned() { panel_at "$irq_x" "$irq_y" && active_caption "$pan_c" || { echo "the caption is ${pan_c:-?}" >&2; return 1; }; }
  wait_until 4 "'IRQ Level' pinned, with the keyboard" pinned || fail "a click on the IRQ circle did not give 'IRQ Level' the keyboard"
}
for how in 'close box' Done Escape; do
  pin_irq_level
  case $how in
    'close box') xdotool mousemove $((pan_l + pan_w - 13)) $((pan_t + 13)) click 1 ;;
    Done) xdotool mousemove $((pan_l + pan_w - 4 - 35)) $((pan_t + pan_h - 4 - 31)) click 1 ;;
    Escape) xdotool key Escape ;;
  esac
  wait_until 4 "no panel up after $how" no_panel || fail "$how left 'IRQ Level' up"
  xdotool mousemove $((pan_l + pan_w / 2)) $((pan_t + pan_h / 2))
  xdotool mousemove "$board_x" "$board_y"
  park
  alt_key h
  xdotool key t
  wait_until 4 "'Technical Support' alone" one_panel || fail "Help, t: no 'Technical Support' panel, or 'IRQ Level' came back"
  ((pan_l != irq_x || pan_t != irq_y)) || fail "'IRQ Level', closed with $how, came back when Help opened 'Technical Support'"
  xdotool key Escape
  wait_until 4 "no panel up" no_panel || fail "Escape left 'Technical Support' up, or 'IRQ Level' came back"
done
echo "PASS: the close box, Done and Escape closed 'IRQ Level', and only its circle brought it back"

# File > Exit from the keys ends the program with code 0: Exit by its access
# key, after the settings sheet's entries.
wait_focus_on Setup
alt_key f
xdotool key e
wait_exit 5 "the program to end after File > Exit" "$app_pid" || fail "File > Exit did not end the program"
app_pid=''
((exit_code == 0)) || fail "File > Exit ended the program with code $exit_code; output: $(tail -n 40 "$log")"
echo "PASS: File > Exit ended the program with code 0"
