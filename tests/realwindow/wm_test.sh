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

# A failure keeps the program's placement trace beside its screenshots.
fail() {
  echo "FAIL ($wm): $*" >&2
  [[ -n ${work:-} && -f $work/placement.txt ]] && cp "$work/placement.txt" "$outdir/wm-$wm-placement.txt"
  exit 1
}
. "$(dirname "${BASH_SOURCE[0]}")/../../tools/xwindows.sh"
need_tools Xvfb xdotool xprop xwininfo xrefresh wmctrl import convert "$wm"
[[ -x $settings ]] || fail "no program at $settings"
mkdir -p "$outdir"
failure_shots "$outdir" "wm-$wm"
xvfb_pid='' wm_pid='' app_pid=''
make_work app_pid wm_pid xvfb_pid
chmod 700 "$work"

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
# One look: a manager has named itself on the root window.
wm_up() {
  xprop -root _NET_SUPPORTING_WM_CHECK 2>&1 | grep 'window id' >/dev/null && return 0
  echo "no manager on the root window" >&2
  return 1
}
wm_up_or_ended() { wm_up || process_ended "$wm_pid"; }
# A manager that falls over while starting gets a second chance.
for attempt in 1 2; do
  "${wm_command[@]}" >"$work/wm.log" 2>&1 &
  wm_pid=$!
  wait_until 10 "$wm to come up or end" wm_up_or_ended || break
  wm_up 2>/dev/null && break
  ((attempt == 2)) && fail "$wm did not start: $(cat "$work/wm.log")"
done
wm_up || fail "$wm did not come up"
xdotool mousemove $((screen_w - 1)) $((screen_h - 1))

QT_QPA_PLATFORM=xcb VCL_TRACE_PLACEMENT=$work/placement.txt "$settings" >"$work/settings.log" 2>&1 &
app_pid=$!
watch_pids=$app_pid
wid=$(window_shown '^Setup$' 15) || fail "no visible window named 'Setup' within 15 s; output: $(cat "$work/settings.log")"

# The help window opens over the card shortly after the start; the user
# closes it from its title bar (which starts no tour).
help=$(window_shown '^Instructions for Settings utility$' 5) || fail "no help window within 5 s of the main window"
wmctrl -i -c "$help"
window_gone '^Instructions for Settings utility$' 5 || fail "the help window stayed after its close box"

# What the board first shows: the picture with every circle in its plain look.
board_looks "$looks_tool" "$work/looks"
convert "$work/looks/board.png" -depth 8 "$work/board.ppm"
shot=$outdir/wm-$wm.png
# Where the card is on the screen now ("X Y"); fails when it is not there.
find_card() {
  import -display "$DISPLAY" -window root "$shot" 2>/dev/null || { echo "screenshot failed" >&2; return 1; }
  convert "$shot" -depth 8 "$work/screen.ppm" && "$finder" "$work/screen.ppm" "$work/board.ppm"
}
card=$(wait_until 10 "the card on the screen" find_card) || fail "the card never appeared (screenshot: $shot)"

# The client area's place and size on the screen, and the frame around it.
client_geometry() {
  eval "$(xwininfo -id "$wid" | awk -F: '/Absolute upper-left X/ {print "cx=" $2+0}
    /Absolute upper-left Y/ {print "cy=" $2+0} /Width/ {print "cw=" $2+0} /Height/ {print "ch=" $2+0}')"
  read -r fl fr ft fb < <(xprop -id "$wid" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,/ /g')
  fl=${fl:-0} fr=${fr:-0} ft=${ft:-0} fb=${fb:-0}
}

# Stopped, the program cannot paint: what the server shows after covering
# and uncovering the window is the window's background, in the time the
# server takes for it.
# One look: the client area shows the form's white (sets why when not).
stopped_white() {
  local p c
  import -display "$DISPLAY" -window root "$work/stopped.png" 2>/dev/null || { why="screenshot failed"; echo "$why" >&2; return 1; }
  for p in $((cx + 5)),$((cy + ch - 5)) $((cx + cw - 5)),$((cy + ch / 2)) $((cx + cw / 2)),$((cy + ch - 5)); do
    c=$(convert "$work/stopped.png" -format "%[hex:p{$p}]" info:)
    [[ ${c:0:6} == FFFFFF ]] || { why="pixel $p shows #${c:0:6}"; echo "$why" >&2; return 1; }
  done
}
client_geometry
kill -STOP "$app_pid"
xrefresh -solid red
wait_until 3 "the stopped program's window to show the form's white" stopped_white
stopped=$?
kill -CONT "$app_pid"
((stopped == 0)) || {
  cp "$work/stopped.png" "$outdir/wm-$wm-stopped.png"
  fail "before the program paints, $why, not the form's white"
}

# Restore the maximised window: its outer frame fills the work area (the
# screen without the manager's panels).
read -r ax ay aw ah _ < <(xprop -root _NET_WORKAREA | sed 's/.*= //; s/,/ /g')
ax=${ax:-0} ay=${ay:-0} aw=${aw:-$screen_w} ah=${ah:-$screen_h}
# One look: the window is no longer maximised.
restored() {
  local state
  state=$(xprop -id "$wid" _NET_WM_STATE 2>&1)
  [[ $state == *MAXIMIZED* ]] || return 0
  echo "$state" >&2
  return 1
}
# One look: the outer frame fills the work area (sets the frame's fx, fy, fw, fh).
frame_fills() {
  client_geometry
  fx=$((cx - fl)) fy=$((cy - ft)) fw=$((cw + fl + fr)) fh=$((ch + ft + fb))
  [[ $fx == "$ax" && $fy == "$ay" && $fw == "$aw" && $fh == "$ah" ]] && return 0
  echo "frame ${fw}x${fh} at $fx,$fy" >&2
  return 1
}
# The frame comes to fill the work area, and keeps to it for a second: the
# manager and the program may each still move the window after the restore.
wmctrl -i -r "$wid" -b remove,maximized_vert,maximized_horz
wait_until 5 "the window to be restored" restored || fail "the window stays maximised after the restore"
{ wait_until 5 "the restored frame to fill the work area" frame_fills &&
  holds_for 1 "the restored frame to keep to the work area" frame_fills; } ||
  fail "restored, the outer frame is ${fw}x${fh} at $fx,$fy (client ${cw}x${ch} at $cx,$cy); it must fill the work area ${aw}x${ah} at $ax,$ay"
card=$(wait_until 5 "the card on the screen after the restore" find_card) ||
  fail "restored, the card is not on the screen (screenshot: $shot)"
read -r px py <<<"$card"
want_x=$((cx + (fw - pic_w) / 2))
((px == want_x && py > cy)) ||
  fail "restored, the card is at $px,$py; centred on the outer size it belongs at x $want_x (screenshot: $shot)"
# Each group's option window, opened from the Settings menu, is sized for the
# frame the manager gives it: its status bar along the bottom is drawn, not
# left black below a client area laid out for a window without a frame.
# One look: under half of the window's bottom rows are black (sets black).
bottom_drawn() {
  black=100
  import -display "$DISPLAY" -window "$1" "$work/popup.png" 2>/dev/null || { echo "screenshot failed" >&2; return 1; }
  black=$(convert "$work/popup.png" -gravity south -crop 0x8+0+0 +repage -fill white +opaque black \
    -colorspace gray -format '%[fx:round(100*(1-mean))]' info:)
  ((black < 50)) || { echo "${black}% of the bottom rows black" >&2; return 1; }
}
for entry in 'b:Base Address' 'i:IRQ Level' 'l:Load'; do
  key=${entry%%:*} title=${entry#*:}
  popup=$(open_from_menu_bar "$wid" s "$key" "$title") || fail "Alt+S, $key: no window titled '$title'"
  # A window is black until its first paint: drawn to the bottom in time.
  if ! wait_until 3 "'$title' drawn to its bottom rows" bottom_drawn "$popup"; then
    cp "$work/popup.png" "$outdir/wm-$wm-popup.png"
    fail "'$title': ${black}% of its bottom rows are black (screenshot: $outdir/wm-$wm-popup.png)"
  fi
done

# The frame of window $1 lies on the screen below the main window's menu bar
# (which ends where the main window's client area begins, plus the bar);
# sets where to "WxH at X,Y" of the frame.
frame_clear_of_menu() {
  local x y w h l r t b
  eval "$(xwininfo -id "$1" | awk -F: '/Absolute upper-left X/ {print "x=" $2+0}
    /Absolute upper-left Y/ {print "y=" $2+0} /Width/ {print "w=" $2+0} /Height/ {print "h=" $2+0}')"
  read -r l r t b < <(xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,/ /g')
  where="$((w + ${l:-0} + ${r:-0}))x$((h + ${t:-0} + ${b:-0})) at $((x - ${l:-0})),$((y - ${t:-0})), the menu bar ending at row $menu_bottom"
  ((x - ${l:-0} >= 0 && y - ${t:-0} >= menu_bottom && x + w + ${r:-0} <= screen_w && y + h + ${b:-0} <= screen_h))
}
# The main window's menu bar ends at the first row of its white client area.
eval "$(xwininfo -id "$wid" | awk -F: '/Absolute upper-left Y/ {print "my=" $2+0} /Absolute upper-left X/ {print "mx=" $2+0}')"
import -display "$DISPLAY" -window root "$work/menu.png" 2>/dev/null || fail "screenshot failed"
menu_rows=$(convert "$work/menu.png" -crop "1x100+$((mx + 300))+$my" +repage -depth 8 txt:- |
  awk -F'[,:]' '/#FFFFFF/ { print $2; exit }')
[[ -n $menu_rows ]] || fail "no white client area within 100 rows of the main window's top"
menu_bottom=$((my + menu_rows))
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
  # One look: the manager allows resizing and closing, not minimising (nor, under openbox, maximising).
  allows_close_only() {
    allowed=$(xprop -id "$id" _NET_WM_ALLOWED_ACTIONS)
    [[ $allowed != *_NET_WM_ACTION_MINIMIZE* && $allowed == *_NET_WM_ACTION_RESIZE* && $allowed == *_NET_WM_ACTION_CLOSE* ]] &&
      [[ $wm != openbox || $allowed != *_NET_WM_ACTION_MAXIMIZE* ]] && return 0
    echo "$wm allows $allowed" >&2
    return 1
  }
  wait_until 4 "'$title' to offer a close box only" allows_close_only || fail "'$title': $wm allows $allowed"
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
# One look: the manager has framed the window (sets tl, tt).
framed() {
  local extents
  extents=$(xprop -id "$tech" _NET_FRAME_EXTENTS 2>&1)
  [[ $extents == *=* ]] || { echo "$extents" >&2; return 1; }
  read -r tl _ tt _ <<<"$(sed 's/.*= //; s/,/ /g' <<<"$extents")"
}
# One look: the frame lies on the screen (sets tx, ty).
frame_on_screen() {
  eval "$(xwininfo -id "$tech" | awk -F: '/Absolute upper-left X/ {print "tx=" $2+0} /Absolute upper-left Y/ {print "ty=" $2+0}')"
  ((tx - tl >= 0 && ty - tt >= 0)) || { echo "frame at $((tx - tl)),$((ty - tt))" >&2; return 1; }
}
wait_until 5 "$wm to frame 'Technical Support'" framed || fail "Technical Support: $wm put no frame around it"
wait_until 3 "the frame of 'Technical Support' on the screen" frame_on_screen ||
  fail "Technical Support: its frame starts at $((tx - tl)),$((ty - tt)), off the screen (client at $tx,$ty)"
# Beside the maximised main window a manager has no free place for it and
# puts it at 0,0 over the menu bar: the program places it clear of that.
frame_clear_of_menu "$tech" || fail "Technical Support: $where"

# A popup shown again opens where it was, and where the user dragged it:
# not over the menu bar at the place asked for a frame the manager had not
# made yet.
popup_frame() {
  local id=$1 x y l t
  eval "$(xwininfo -id "$id" | awk -F: '/Absolute upper-left X/ {print "x=" $2+0} /Absolute upper-left Y/ {print "y=" $2+0}')"
  read -r l _ t _ < <(xprop -id "$id" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,/ /g')
  echo "$((x - ${l:-0})),$((y - ${t:-0}))"
}
# One look: the frame of window $1 is at $2 ("X,Y"); sets at to where it is.
frame_at() {
  at=$(popup_frame "$1")
  [[ $at == "$2" ]] && return 0
  echo "its frame is at $at" >&2
  return 1
}
# Shows the popup titled $1 from the menu bar (Settings menu key $3) and
# waits up to 3 s until its frame is at $2; at tells where it is.
reshown_at() {
  local id
  at='nowhere (not shown)'
  id=$(open_from_menu_bar "$wid" s "$3" "$1") || return 1
  wait_until 3 "'$1' shown again at $2" frame_at "$id" "$2"
}
close_popup() {
  focus_window "$1"
  xdotool key Escape
  window_gone "^$2\$" 3 || fail "Escape left '$2' up"
}
for entry in 'l:Load' 'i:IRQ Level'; do
  key=${entry%%:*} title=${entry#*:}
  popup=$(window_shown "^$title\$" 1) || popup=$(open_from_menu_bar "$wid" s "$key" "$title") || fail "no '$title'"
  first=$(popup_frame "$popup")
  close_popup "$popup" "$title"
  reshown_at "$title" "$first" "$key" || fail "'$title' shown again at $at, not at $first where it was"
  # Moved elsewhere (as a drag by the manager does), it comes back there.
  popup=$(window_shown "^$title\$" 1)
  read -r fx fy <<<"${first/,/ }"
  wmctrl -i -r "$popup" -e "0,$((fx + 40)),$((fy + 30)),-1,-1"
  moved_away() { [[ $(popup_frame "$popup") != "$first" ]]; }
  wait_until 3 "'$title' moved from $first" moved_away || fail "'$title' did not move from $first"
  moved=$(popup_frame "$popup")
  close_popup "$popup" "$title"
  reshown_at "$title" "$moved" "$key" || fail "'$title' moved to $moved was shown again at $at"
  close_popup "$(window_shown "^$title\$" 1)" "$title"
done

# Maximised again, restored, and at once resized by the user (as within the
# moment a restore settles): the user's size stays, as does the last of a
# burst of sizes.
client_size() { xwininfo -id "$wid" | awk -F: '/Width/ {w=$2+0} /Height/ {h=$2+0} END {print w "x" h}'; }
# One look: the main window's client is $1, and has been at every look for
# 1.6 s (past the time a restore settles); sets size. Set since='' first.
size_kept() {
  size=$(client_size)
  if [[ $size != "$1" ]]; then
    since=''
    echo "the client is $size" >&2
    return 1
  fi
  since=${since:-$(date +%s%N)}
  (($(date +%s%N) - since > 1600000000)) && return 0
  echo "the client is $size, for $((($(date +%s%N) - since) / 1000000)) ms" >&2
  return 1
}
for burst in 1 1000; do
  wmctrl -i -r "$wid" -b add,maximized_vert,maximized_horz
  maximised() { xprop -id "$wid" _NET_WM_STATE | grep -q MAXIMIZED_HORZ && return 0; xprop -id "$wid" _NET_WM_STATE >&2; return 1; }
  # Under load fluxbox now and then never acts on the request (the state
  # stays unset for good): it is made once more, as a person would click again.
  if ! wait_until 5 "the main window maximised" maximised; then
    echo "NOTE ($wm): the main window was not maximised 5 s after the request; asked again"
    wmctrl -i -r "$wid" -b add,maximized_vert,maximized_horz
    wait_until 10 "the main window maximised after a second request" maximised ||
      fail "$wm did not maximise the main window (burst $burst); $(xprop -id "$wid" WM_NORMAL_HINTS _NET_WM_ALLOWED_ACTIONS _NET_WM_STATE WM_STATE 2>&1 | tr '\n' ' ')"
  fi
  # The user's pace: a restore, and the resizes a moment after it, within
  # the time a restore takes to settle.
  sleep 0.3
  wmctrl -i -r "$wid" -b remove,maximized_vert,maximized_horz
  sleep 0.3
  for ((i = 0; i < burst; i++)); do echo "windowsize $wid $((400 + i % 100)) 900"; done >"$work/sizes"
  echo "windowsize $wid 459 909" >>"$work/sizes"
  xdotool - <"$work/sizes"
  # A burst of a thousand sizes takes a loaded manager a while.
  since=''
  wait_until 15 "the client to keep 459x909" size_kept 459x909 ||
    fail "resized to 459x909 after $burst size(s) right after a restore, the window came to $size"
done
echo "popups shown again where they were; the user's size after a restore stays"

# Started with the pointer resting on the Load circle, whose popup the hover
# opens and the help window, shown over the circle, closes again: the help
# window gets the keyboard all the same, and keeps it. Enter, sent to
# whichever window holds the keyboard once the popup is gone, starts the
# tour. A few starts, as the manager's part in it is a matter of timing.
help_keeps_keyboard_over_circle() {
  local load_x=$((px + 486)) load_y=$((py + 212)) run
  # One look: the help window holds the keyboard and no Load popup is up.
  help_has_keyboard() {
    local focus
    focus=$(xdotool getwindowfocus 2>/dev/null)
    [[ $focus == "$help" ]] || { echo "the keyboard is in '$(xdotool getwindowname "$focus" 2>/dev/null)'" >&2; return 1; }
    window_down '^Load$'
  }
  for run in 1 2 3; do
    end_processes "$app_pid"
    xdotool mousemove "$load_x" "$load_y"
    QT_QPA_PLATFORM=xcb "$settings" >"$work/settings-hover.log" 2>&1 &
    app_pid=$!
    watch_pids=$app_pid
    window_shown '^Setup$' 15 >/dev/null || fail "pointer on the Load circle: no 'Setup' window; output: $(cat "$work/settings-hover.log")"
    help=$(window_shown '^Instructions for Settings utility$' 5) || fail "pointer on the Load circle: no help window"
    # The manager's answer to the popup's going comes within moments: the
    # keyboard must then stay in the help window.
    wait_until 5 "start $run: the help window to hold the keyboard with no Load popup up" help_has_keyboard &&
      holds_for 0.3 "start $run: the help window to keep the keyboard" help_has_keyboard ||
      fail "start $run with the pointer on the Load circle ($load_x,$load_y): the help window did not keep the keyboard"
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
watch_pids=$app_pid
wid=$(window_shown '^Setup$' 15) || fail "no 'Setup' window after the manager went; output: $(cat "$work/settings2.log")"
window_shown '^Instructions for Settings utility$' 5 >/dev/null || fail "no help window after the manager went"
tech=$(open_from_menu_bar "$wid" h t 'Technical Support') ||
  fail "after the manager went, Help > Technical Support: no window"
where=$(placed_clear_of_menu "$tech" $screen_w $screen_h) ||
  fail "after the manager went, 'Technical Support' is $where: over the menu bar or off the screen"

echo "PASS ($wm): form's colour before the first paint; restored frame ${fw}x${fh} at $fx,$fy; card at $px,$py; option windows drawn to their bottom; support window placed on the screen, with the manager and after it went"
