#!/usr/bin/env bash
# The real program on Wayland, in two rounds.
# 1. A headless Weston (no input devices at all): the card picture must appear
#    pixel for pixel (opaque), and the help window must come up by itself.
# 2. Weston on its X11 backend inside Xvfb, whose seat has a real keyboard and
#    pointer fed from the X server: xdotool's events reach the program as
#    Wayland input. A popup opens by pointer and by keyboard, is pinned and
#    closed, and File > Exit ends the program with code 0.
# What is shown is read from the program's own protocol log (WAYLAND_DEBUG):
# a window is up from its toplevel's set_title until that toplevel's destroy.
#   weston_test.sh SETTINGS FIND_PICTURE OUTDIR CIRCLE_LOOKS
set -uo pipefail

settings=$1 finder=$2 outdir=$3 looks_tool=$4

fail() {
  echo "FAIL: $*" >&2
  [[ -n ${log:-} && -f $log ]] && cp "$log" "$outdir/" 2>/dev/null
  exit 1
}
. "$(dirname "${BASH_SOURCE[0]}")/../../tools/xwindows.sh"
need_tools weston weston-screenshooter weston-debug convert Xvfb xdotool import
[[ -x $settings ]] || fail "no program at $settings"
[[ -x $finder ]] || fail "no picture finder at $finder"
mkdir -p "$outdir"
failure_shots "$outdir" weston
weston_pid='' app_pid='' xvfb_pid=''
make_work app_pid weston_pid xvfb_pid
chmod 700 "$work"
# The screen as Weston composes it, for a wait that runs out.
take_screenshot() {
  rm -f "$work"/wayland-screenshot-*.png
  (cd "$work" && timeout 20 weston-screenshooter >/dev/null 2>&1) || return 1
  mv "$(ls "$work"/wayland-screenshot-*.png | head -n1)" "$1"
}

export XDG_RUNTIME_DIR=$work
socket=settings-test-$$
weston --backend=headless-backend.so --use-pixman --socket="$socket" --width=1280 --height=1024 --debug \
  --no-config --idle-time=0 >"$work/weston.log" 2>&1 &
weston_pid=$!
watch_pids=$weston_pid
wait_until 5 "weston's socket" test -S "$work/$socket" || fail "weston did not start: $(cat "$work/weston.log")"
export WAYLAND_DISPLAY=$socket
unset DISPLAY
# Under AddressSanitizer: Qt's Wayland platform starts Mesa's EGL, whose
# driver keeps a few allocations for the process's life and is unloaded as
# the program ends; only the slow unwinder then still finds the frames of
# libEGL_mesa that the leak suppressions name (tests/lsan.supp).
[[ -n ${ASAN_OPTIONS+set} ]] && export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}fast_unwind_on_malloc=0

log=$work/settings.log
QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=client "$settings" >"$log" 2>&1 &
app_pid=$!
watch_pids="$app_pid $weston_pid"

# What the board first shows: the picture with every circle in its plain look.
mkdir -p "$work/looks"
QT_QPA_PLATFORM=offscreen "$looks_tool" "$work/looks" >"$work/looks.log" 2>&1 ||
  fail "circle look helper failed: $(cat "$work/looks.log")"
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
  local raw result
  rm -f "$work"/wayland-screenshot-*.png
  (cd "$work" && weston-screenshooter >/dev/null 2>&1) || { echo "weston-screenshooter failed" >&2; return 1; }
  raw=$(ls "$work"/wayland-screenshot-*.png 2>/dev/null | head -n1)
  [[ -n $raw ]] || { echo "weston-screenshooter wrote no picture" >&2; return 1; }
  cp "$raw" "$shot"
  convert "$raw" -background magenta -flatten -depth 8 "$work/screen.ppm" || return 1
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
help_title='Instructions for Settings utility'
# No seat, so no keyboard focus and no activation: the help window comes all the same.
wait_mapped "$help_title" 1 || fail "no help window on the headless Weston; output: $(tail -n 40 "$log")"
grep -q 'set_app_id("com.orvan.QSX44Settings")' "$log" || fail "the windows do not carry the desktop file name as their app id"
echo "PASS: the help window came up without a seat; the windows carry the app id com.orvan.QSX44Settings"
end_processes "$app_pid" "$weston_pid"
app_pid='' weston_pid=''

# Round 2: Weston inside Xvfb, input through the X server. The X screen is
# a little larger than Weston's output window, so that the pointer can be
# outside it: see sync_pointer.
screen_w=1280 screen_h=1024
start_xvfb "$work" -screen 0 $((screen_w + 16))x$((screen_h + 16))x24 || fail "no X server"
socket=settings-test-x11-$$
weston --backend=x11-backend.so --use-pixman --socket="$socket" --width=$screen_w --height=$screen_h --debug \
  --no-config --idle-time=0 >"$work/weston-x11.log" 2>&1 &
weston_pid=$!
watch_pids=$weston_pid
wait_until 5 "weston's socket (X11)" test -S "$work/$socket" ||
  fail "weston (X11) did not start: $(cat "$work/weston-x11.log")"
export WAYLAND_DISPLAY=$socket
# Weston's output window lies at the X screen's 0,0: X coordinates are Weston's.
# Without a window manager the keys go to the X window under the pointer.
park() { xdotool mousemove $((screen_w - 2)) $((screen_h - 2)); }
# Weston's X11 backend moves its own pointer by the difference between two
# X motion events, and takes the X position as its own only when the X
# pointer enters its window. Its window appears under the pointer, and
# whether that first entry reaches it depends on timing: without it, Weston's
# pointer is off from the X pointer by wherever that stood. Leaving the window
# and coming back puts both at the same place. The pause between only paces
# the moves: the X server sends Weston the leave and the entry in order.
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
# Waits up to 4 s for the window titled $1 to hold the keyboard: a new
# window gets it a moment after it shows, and a key sent before that goes to
# the window that had it. Object ids are used again once destroyed, so a
# surface made anew loses the title it had.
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
wait_mapped "$help_title" 1 || fail "no help window on Weston (X11); output: $(tail -n 40 "$log")"
wait_focus_on "$help_title"

# Keyboard: Enter in the help window starts the tour, whose popup Escape closes.
xdotool key Return
wait_mapped "$help_title" 0 || fail "Enter left the help window up"
wait_mapped 'Base Address' 1 || fail "Enter in the help window opened no 'Base Address' window"
wait_focus_on 'Base Address'
xdotool key Escape
wait_mapped 'Base Address' 0 || fail "Escape left the tour's 'Base Address' window up"
echo "PASS: Enter in the help window started the tour; Escape closed its popup"

# Keyboard: Alt+S opens the Settings menu, Down and Enter its second entry.
wait_focus_on Setup
alt_key s
# A moment between the keys, as a person leaves: a menu that closes within
# a few milliseconds of a repaint (the Down key's) can make Qt 6.4's Wayland
# client abort in libwayland ("wl_proxy_unref: Assertion `proxy->refcount > 0'"),
# a race of the repaint's frame callback with the menu's end inside Qt (seen
# once in about 60 sanitizer runs).
xdotool key Down
sleep 0.3
xdotool key Return
wait_mapped 'IRQ Level' 1 || fail "Settings > IRQ Level from the keys opened no 'IRQ Level' window"
wait_focus_on 'IRQ Level'
xdotool key Escape
wait_mapped 'IRQ Level' 0 || fail "Escape left the 'IRQ Level' window up"
echo "PASS: Alt+S, Down, Enter opened 'IRQ Level'; Escape closed it"

# Nothing over the board now: the card picture is on the screen, opaque.
find_card
echo "PASS: card picture opaque at $pic_x,$pic_y of the Weston screen (screenshot: $shot)"

# The interrupt circle's centre on the screen.
mapfile -t circles <"$work/looks/circles.txt"
centre=''
for c in "${circles[@]}"; do
  read -r name l t w h <<<"$c"
  [[ $name == IRQ ]] && centre="$((pic_x + l + w / 2)) $((pic_y + t + h / 2))"
done
[[ -n $centre ]] || fail "no IRQ circle among: ${circles[*]}"
read -r cx cy <<<"$centre"
board_x=$((pic_x + 150)) board_y=$((pic_y + 100))

# Pointer: from the circle straight into its popup keeps it open; from there
# onto the bare board closes it.
xdotool mousemove "$cx" "$cy"
wait_mapped 'IRQ Level' 1 || fail "the pointer on the IRQ circle at $cx,$cy opened no 'IRQ Level' window"
# One look: Weston shows the window where it did at the look before.
box_settled() {
  local before="${win_l:-} ${win_t:-} ${win_r:-} ${win_b:-}"
  window_box "$1" || { echo "Weston shows no '$1'" >&2; return 1; }
  [[ "$win_l $win_t $win_r $win_b" == "$before" ]] || { echo "'$1' at $win_l,$win_t - $win_r,$win_b" >&2; return 1; }
}
win_l='' win_t='' win_r='' win_b=''
wait_until 4 "Weston to show 'IRQ Level' in one place for two looks" box_settled 'IRQ Level' ||
  fail "Weston does not show where the 'IRQ Level' window is: $(weston-debug scene-graph 2>&1 | head -n 60)"
((board_x < win_l || board_x >= win_r || board_y < win_t || board_y >= win_b)) ||
  fail "the bare-board spot $board_x,$board_y lies under the 'IRQ Level' window ($win_l,$win_t - $win_r,$win_b)"
xdotool mousemove "$(((win_l + win_r) / 2))" "$(((win_t + win_b) / 2))"
holds_for 0.8 "'IRQ Level' to stay up with the pointer in it" mapped 'IRQ Level' || fail "the move from the IRQ circle straight into 'IRQ Level' ($win_l,$win_t - $win_r,$win_b) closed it"
xdotool mousemove "$board_x" "$board_y"
wait_mapped 'IRQ Level' 0 || fail "the pointer left 'IRQ Level' for the bare board and it stayed up"
echo "PASS: from the IRQ circle straight into 'IRQ Level' kept it open; onto the bare board closed it"

# Pointer: onto the interrupt circle.
xdotool mousemove "$cx" "$cy"
wait_mapped 'IRQ Level' 1 || fail "the pointer on the IRQ circle at $cx,$cy opened no 'IRQ Level' window"
xdotool click 1
# Pinned: it stays while the pointer goes to the bare board, then Escape
# closes it. The pause between the click and the move only paces them.
sleep 0.3
xdotool mousemove "$board_x" "$board_y"
holds_for 0.8 "the pinned 'IRQ Level' to stay up with the pointer away" mapped 'IRQ Level' || fail "the 'IRQ Level' window clicked to stay went away with the pointer"
park
wait_focus
xdotool key Escape
wait_mapped 'IRQ Level' 0 || fail "Escape left the pinned 'IRQ Level' window up"
echo "PASS: the pointer opened 'IRQ Level', a click pinned it, Escape closed it"

# Pins 'IRQ Level' by a click on its circle and waits until it has the
# keyboard; win_l, win_t, win_r and win_b then tell where Weston shows it.
# Weston follows the X pointer by its moves, and goes astray after jumps; Qt
# drops a move to where it last saw the pointer (the circle, clicked before):
# the pointer comes by the bare board.
pin_irq_level() {
  sync_pointer
  xdotool mousemove "$board_x" "$board_y"
  xdotool mousemove "$cx" "$cy"
  wait_mapped 'IRQ Level' 1 || fail "the pointer on the IRQ circle at $cx,$cy opened no 'IRQ Level' window"
  xdotool click 1
  wait_focus_on 'IRQ Level'
  window_box 'IRQ Level' || fail "Weston does not show where the 'IRQ Level' window is"
}

# The close box: 'IRQ Level', pinned by a click on its
# circle and closed from its caption, stays closed when a Help menu entry
# then opens another window, which gets the keyboard. Each entry's window
# closes with Escape (the help window's Escape starts the tour, whose popup
# Escape closes too).
# The option windows draw their own thin caption: the title and, at the
# right, a close box (18 pixels high, 4 inside the window's edges), and
# nothing between them: no minimise, no maximise. They stay resizable from
# their edges: a drag of the bottom right corner makes 'IRQ Level' larger.
own_caption() {
  local row strip colours before_w before_h
  pin_irq_level
  # The caption's middle row from the window's middle to the close box.
  row=$((win_t + 13)) strip=$(((win_r - win_l) / 2 - 30))
  for _ in $(seq 20); do
    rm -f "$work"/wayland-screenshot-*.png
    (cd "$work" && weston-screenshooter >/dev/null 2>&1) || continue
    shot=$outdir/weston-caption.png
    cp "$(ls "$work"/wayland-screenshot-*.png | head -n1)" "$shot"
    colours=$(convert "$shot" -crop "${strip}x1+$(((win_l + win_r) / 2))+$row" +repage -unique-colors -format '%w' info:)
    ((colours == 1)) && break
    sleep 0.1
  done
  ((colours == 1)) || fail "the caption of 'IRQ Level' shows $colours colours between its middle and its close box (screenshot: $shot)"
  before_w=$((win_r - win_l)) before_h=$((win_b - win_t))
  # A hand's drag: the press, a moment for the compositor to take the
  # resize over (the pauses only pace the input; the wait below decides),
  # the way out in steps, and the release.
  xdotool mousemove $((win_r - 2)) $((win_b - 2)) mousedown 1
  sleep 0.3
  for step in 1 2 3 4 5 6 7 8; do
    xdotool mousemove $((win_r - 2 + 5 * step)) $((win_b - 2 + 4 * step))
    sleep 0.05
  done
  sleep 0.2
  xdotool mouseup 1
  # One look: the window is larger than before (sets win_*).
  grown() { window_box 'IRQ Level' && ((win_r - win_l > before_w && win_b - win_t > before_h)); }
  wait_until 4 "'IRQ Level' to grow by the drag of its corner" grown ||
    fail "a drag of its bottom right corner left 'IRQ Level' at $((win_r - win_l))x$((win_b - win_t)) (it was ${before_w}x$before_h)"
  park
  wait_focus_on 'IRQ Level'
  xdotool key Escape
  wait_mapped 'IRQ Level' 0 || fail "Escape left the 'IRQ Level' window up"
}
own_caption
echo "PASS: 'IRQ Level' has a caption with a close box only and grows from its bottom right corner"

close_box_then_help_menu() {
  local entry key title
  for entry in 't:Technical Support' 'o:Instructions for Settings utility'; do
    key=${entry%%:*} title=${entry#*:}
    pin_irq_level
    xdotool mousemove $((win_r - 13)) $((win_t + 13)) click 1
    wait_mapped 'IRQ Level' 0 || fail "the close box at $((win_r - 13)),$((win_t + 13)) left 'IRQ Level' up"
    park
    alt_key h
    xdotool key "$key"
    wait_mapped "$title" 1 || fail "Help, $key: no '$title' window"
    mapped 'IRQ Level' && fail "'IRQ Level', closed with its close box, came back when Help, $key opened '$title'"
    wait_focus_on "$title"
    mapped 'IRQ Level' && fail "'IRQ Level', closed with its close box, came back when Help, $key opened '$title'"
    xdotool key Escape
    wait_mapped "$title" 0 || fail "Escape left '$title' up"
    if [[ $title == Instructions* ]]; then
      wait_mapped 'Base Address' 1 || fail "Escape in the help window started no tour"
      wait_focus_on 'Base Address'
      xdotool key Escape
      wait_mapped 'Base Address' 0 || fail "Escape left the tour's 'Base Address' window up"
    fi
  done
}
close_box_then_help_menu
echo "PASS: 'IRQ Level' closed with its close box stayed closed when Help > Technical Support and Help > How to use this program opened"

# File > Exit from the keys ends the program with code 0: Exit by its access
# key, after the settings sheet's entries.
wait_focus_on Setup
alt_key f
xdotool key e
wait_until 5 "the program to end after File > Exit" process_ended "$app_pid" ||
  fail "File > Exit did not end the program"
wait "$app_pid"
code=$?
app_pid=''
((code == 0)) || fail "File > Exit ended the program with code $code; output: $(tail -n 40 "$log")"
echo "PASS: File > Exit ended the program with code 0"
