#!/usr/bin/env bash
# The real program under a window manager on a private Xvfb:
#  - where the program has not painted, the X server shows the form's colour
#    (the program is stopped, the screen is refreshed over it: no old pixels
#    and no black may stay behind);
#  - restored from maximised, the outer frame fits the screen, title bar
#    included, and the card is centred for the new size.
#   wm_test.sh SETTINGS FIND_PICTURE OUTDIR WM CIRCLE_LOOKS
set -uo pipefail

settings=$1 finder=$2 outdir=$3 wm=$4 looks_tool=$5
screen_w=1280 screen_h=1024
pic_w=600 pic_h=362

fail() { echo "FAIL ($wm): $*" >&2; exit 1; }
. "$(dirname "${BASH_SOURCE[0]}")/../../tools/xwindows.sh"
for tool in Xvfb xdotool xprop xwininfo xrefresh wmctrl import convert "$wm"; do
  command -v "$tool" >/dev/null || fail "$tool is not installed"
done
[[ -x $settings ]] || fail "no program at $settings"
mkdir -p "$outdir"
work=$(mktemp -d)
chmod 700 "$work"
xvfb_pid='' wm_pid='' app_pid=''
cleanup() {
  end_processes "$app_pid" "$wm_pid" "$xvfb_pid"
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

start_xvfb "$work" -screen 0 ${screen_w}x${screen_h}x24 -br || fail "no X server"
unset WAYLAND_DISPLAY
export HOME=$work XDG_RUNTIME_DIR=$work XDG_CONFIG_HOME=$work/config

wm_command=("$wm")
if [[ $wm == fluxbox ]]; then
  # No wallpaper: fluxbox's helper for it would pop up a message on Xvfb.
  mkdir -p "$work/bin"
  printf '#!/bin/sh\nexit 0\n' >"$work/bin/fbsetbg"
  chmod +x "$work/bin/fbsetbg"
  export PATH=$work/bin:$PATH
fi
# A manager that falls over while starting gets a second chance.
for attempt in 1 2; do
  "${wm_command[@]}" >"$work/wm.log" 2>&1 &
  wm_pid=$!
  for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break 2
    kill -0 "$wm_pid" 2>/dev/null || break
    sleep 0.1
  done
  ((attempt == 2)) && fail "$wm did not start: $(cat "$work/wm.log")"
done
xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' || fail "$wm did not come up"
xdotool mousemove $((screen_w - 1)) $((screen_h - 1))

QT_QPA_PLATFORM=xcb "$settings" >"$work/settings.log" 2>&1 &
app_pid=$!
wid=$(window_shown '^Setup$' 15) || fail "no visible window named 'Setup' within 15 s; output: $(cat "$work/settings.log")"

# The help window opens over the card shortly after the start; the user
# closes it from its title bar (which starts no tour).
help=$(window_shown '^Instructions for Settings utility$' 5) || fail "no help window within 5 s of the main window"
wmctrl -i -c "$help"
window_gone '^Instructions for Settings utility$' 5 || fail "the help window stayed after its close box"

# What the board first shows: the picture with every circle in its plain look.
mkdir -p "$work/looks"
QT_QPA_PLATFORM=offscreen "$looks_tool" "$work/looks" >"$work/looks.log" 2>&1 ||
  fail "circle look helper failed: $(cat "$work/looks.log")"
convert "$work/looks/board.png" -depth 8 "$work/board.ppm"
shot=$outdir/wm-$wm.png
# Where the card is on the screen now, or empty.
find_card() {
  import -display "$DISPLAY" -window root "$shot" 2>/dev/null || return 1
  convert "$shot" -depth 8 "$work/screen.ppm" && "$finder" "$work/screen.ppm" "$work/board.ppm"
}
card=''
for _ in $(seq 40); do
  card=$(find_card) && break
  card=''
  sleep 0.25
done
[[ -n $card ]] || fail "the card never appeared (screenshot: $shot)"

# The client area's place and size on the screen, and the frame around it.
client_geometry() {
  eval "$(xwininfo -id "$wid" | awk -F: '/Absolute upper-left X/ {print "cx=" $2+0}
    /Absolute upper-left Y/ {print "cy=" $2+0} /Width/ {print "cw=" $2+0} /Height/ {print "ch=" $2+0}')"
  read -r fl fr ft fb < <(xprop -id "$wid" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,/ /g')
  fl=${fl:-0} fr=${fr:-0} ft=${ft:-0} fb=${fb:-0}
}

# Stopped, the program cannot paint: what the server shows after covering
# and uncovering the window is the window's background.
kill -STOP "$app_pid"
xrefresh -solid red
sleep 0.3
import -display "$DISPLAY" -window root "$work/stopped.png" 2>/dev/null || fail "screenshot failed"
kill -CONT "$app_pid"
client_geometry
for p in $((cx + 5)),$((cy + ch - 5)) $((cx + cw - 5)),$((cy + ch / 2)) $((cx + cw / 2)),$((cy + ch - 5)); do
  c=$(convert "$work/stopped.png" -format "%[hex:p{$p}]" info:)
  [[ ${c:0:6} == FFFFFF ]] || {
    cp "$work/stopped.png" "$outdir/wm-$wm-stopped.png"
    fail "before the program paints, pixel $p shows #${c:0:6}, not the form's white"
  }
done

# Restore the maximised window: its outer frame fills the work area (the
# screen without the manager's panels).
read -r ax ay aw ah _ < <(xprop -root _NET_WORKAREA | sed 's/.*= //; s/,/ /g')
ax=${ax:-0} ay=${ay:-0} aw=${aw:-$screen_w} ah=${ah:-$screen_h}
wmctrl -i -r "$wid" -b remove,maximized_vert,maximized_horz
sleep 1
client_geometry
fx=$((cx - fl)) fy=$((cy - ft)) fw=$((cw + fl + fr)) fh=$((ch + ft + fb))
[[ $fx == "$ax" && $fy == "$ay" && $fw == "$aw" && $fh == "$ah" ]] ||
  fail "restored, the outer frame is ${fw}x${fh} at $fx,$fy (client ${cw}x${ch} at $cx,$cy); it must fill the work area ${aw}x${ah} at $ax,$ay"
card=''
for _ in $(seq 20); do
  card=$(find_card) && break
  card=''
  sleep 0.25
done
[[ -n $card ]] || fail "restored, the card is not on the screen (screenshot: $shot)"
read -r px py <<<"$card"
want_x=$((cx + (fw - pic_w) / 2))
((px == want_x && py > cy)) ||
  fail "restored, the card is at $px,$py; centred on the outer size it belongs at x $want_x (screenshot: $shot)"
# Each group's option window, opened from the Settings menu, is sized for the
# frame the manager gives it: its status bar along the bottom is drawn, not
# left black below a client area laid out for a window without a frame.
for entry in 'b:Base Address' 'i:IRQ Level' 'l:Load'; do
  key=${entry%%:*} title=${entry#*:}
  popup=$(open_from_menu_bar "$wid" s "$key" "$title") || fail "Alt+S, $key: no window titled '$title'"
  sleep 0.5
  import -display "$DISPLAY" -window "$popup" "$work/popup.png" 2>/dev/null || fail "screenshot of '$title' failed"
  black=$(convert "$work/popup.png" -gravity south -crop 0x8+0+0 +repage -fill white +opaque black \
    -colorspace gray -format '%[fx:round(100*(1-mean))]' info:)
  ((black < 50)) || {
    cp "$work/popup.png" "$outdir/wm-$wm-popup.png"
    fail "'$title': ${black}% of its bottom rows are black (screenshot: $outdir/wm-$wm-popup.png)"
  }
done

# The option windows are tool windows with a close box only: they offer
# neither minimising nor maximising (openbox ignores the Motif hints for
# those and lists its own allowed actions; fluxbox follows the hints), and
# they stay resizable. A window shown again is marked again; the manager's
# word comes a moment after it shows.
close_box_only() {
  local title=$1 id=$2 motif allowed i
  motif=$(xprop -id "$id" _MOTIF_WM_HINTS | sed -n 's/.*= //p')
  read -r flags functions decorations _ <<<"${motif//,/ }"
  ((flags & 1 && !(functions & 0x18) && functions & 0x22)) ||
    fail "'$title': Motif functions $functions (flags $flags) must offer resize and close, not minimise or maximise"
  ((!(flags & 2) || !(decorations & 0x60))) || fail "'$title': Motif decorations $decorations show minimise or maximise"
  for i in $(seq 40); do
    allowed=$(xprop -id "$id" _NET_WM_ALLOWED_ACTIONS)
    if [[ $allowed != *_NET_WM_ACTION_MINIMIZE* && $allowed == *_NET_WM_ACTION_RESIZE* && $allowed == *_NET_WM_ACTION_CLOSE* ]] &&
      [[ $wm != openbox || $allowed != *_NET_WM_ACTION_MAXIMIZE* ]]; then
      return 0
    fi
    sleep 0.1
  done
  fail "'$title': $wm allows $allowed"
}
for title in 'Base Address' 'IRQ Level' 'Load'; do
  id=$(window_shown "^$title\$" 5) || fail "'$title' is not up"
  close_box_only "$title" "$id"
done
focus_window "$id"
xdotool key Escape
window_gone '^Load$' 5 || fail "Escape left 'Load' up"
id=$(open_from_menu_bar "$wid" s l Load) || fail "Alt+S, l: no window titled 'Load' the second time"
close_box_only 'Load, shown again,' "$id"
echo "PASS ($wm): the option windows offer a close box only and stay resizable, shown again too"

# Help > Technical Support, a window whose place is left to the system: the
# manager places it, title bar and all on the screen.
tech=$(open_from_menu_bar "$wid" h t 'Technical Support') || fail "Help > Technical Support: no window"
sleep 0.5
eval "$(xwininfo -id "$tech" | awk -F: '/Absolute upper-left X/ {print "tx=" $2+0} /Absolute upper-left Y/ {print "ty=" $2+0}')"
read -r tl _ tt _ < <(xprop -id "$tech" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,/ /g')
tl=${tl:-0} tt=${tt:-0}
((tx - tl >= 0 && ty - tt >= 0)) ||
  fail "Technical Support: its frame starts at $((tx - tl)),$((ty - tt)), off the screen (client at $tx,$ty)"
# Its place is the manager's: the program asked for none.
asked=$(xprop -id "$tech" WM_NORMAL_HINTS | grep 'specified location') &&
  fail "Technical Support: the program asked the manager for a place ($(echo $asked))"

# Started with the pointer resting on the Load circle, whose popup the hover
# opens and the help window, shown over the circle, closes again: the help
# window gets the keyboard all the same, and keeps it. Enter, sent to
# whichever window holds the keyboard once the popup is gone, starts the
# tour. A few starts, as the manager's part in it is a matter of timing.
help_keeps_keyboard_over_circle() {
  local load_x=$((px + 486)) load_y=$((py + 212)) run focus now held_since deadline
  for run in 1 2 3; do
    end_processes "$app_pid"
    xdotool mousemove "$load_x" "$load_y"
    QT_QPA_PLATFORM=xcb "$settings" >"$work/settings-hover.log" 2>&1 &
    app_pid=$!
    window_shown '^Setup$' 15 >/dev/null || fail "pointer on the Load circle: no 'Setup' window; output: $(cat "$work/settings-hover.log")"
    help=$(window_shown '^Instructions for Settings utility$' 5) || fail "pointer on the Load circle: no help window"
    # The keyboard in the help window with no Load popup up, and still there
    # 0.3 s on: the manager's answer to the popup's going comes within moments.
    deadline=$(($(date +%s%N) + 5000000000)) held_since=''
    while :; do
      focus=$(xdotool getwindowfocus 2>/dev/null) now=$(date +%s%N)
      if [[ $focus == "$help" ]] && window_gone '^Load$' 0; then
        held_since=${held_since:-$now}
        ((now - held_since >= 300000000)) && break
      else
        held_since=''
      fi
      ((now > deadline)) &&
        fail "start $run with the pointer on the Load circle ($load_x,$load_y): the help window did not keep the keyboard (it is in $(xdotool getwindowname "$focus" 2>/dev/null))"
      sleep 0.02
    done
    xdotool key Return
    window_gone '^Instructions for Settings utility$' 5 ||
      fail "start $run with the pointer on the Load circle: Enter left the help window up"
  done
}
help_keeps_keyboard_over_circle
echo "PASS ($wm): started three times with the pointer on the Load circle, the help window kept the keyboard"

# The manager gone without a word (it may leave its name on the root): a new
# start places the support window itself, as with no manager, clear of the
# main window's menu bar.
end_processes "$app_pid"
kill -KILL "$wm_pid" 2>/dev/null
wait "$wm_pid" 2>/dev/null
app_pid='' wm_pid=''
QT_QPA_PLATFORM=xcb "$settings" >"$work/settings2.log" 2>&1 &
app_pid=$!
wid=$(window_shown '^Setup$' 15) || fail "no 'Setup' window after the manager went; output: $(cat "$work/settings2.log")"
window_shown '^Instructions for Settings utility$' 5 >/dev/null || fail "no help window after the manager went"
tech=$(open_from_menu_bar "$wid" h t 'Technical Support') ||
  fail "after the manager went, Help > Technical Support: no window"
where=$(placed_clear_of_menu "$tech" $screen_w $screen_h) ||
  fail "after the manager went, 'Technical Support' is $where: over the menu bar or off the screen"

echo "PASS ($wm): form's colour before the first paint; restored frame ${fw}x${fh} at $fx,$fy; card at $px,$py; option windows drawn to their bottom; support window placed on the screen, with the manager and after it went"
