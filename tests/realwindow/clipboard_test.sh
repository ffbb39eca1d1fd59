#!/usr/bin/env bash
# Pasting into the base-address box on a private Xvfb, with the clipboard
# and the primary selection owned by another X client (xclip), live or
# stopped with SIGSTOP. A paste from an owner that does not answer leaves
# the program responsive and the box's text as it was; one from a live
# owner goes in as before. File > Copy Settings puts the settings there, and
# File > Save Settings Sheet... writes them through its file dialog.
#   clipboard_test.sh SETTINGS OUTDIR CLIPBOARD_TEXT
set -uo pipefail

settings=$1 outdir=$2 clipboard_tool=$3
fail() { echo "FAIL: $*" >&2; exit 1; }
. "$(dirname "${BASH_SOURCE[0]}")/../../tools/xwindows.sh"
need_tools Xvfb xdotool xclip xwininfo import convert compare pdftotext
[[ -x $settings ]] || fail "no program at $settings"
[[ -x $clipboard_tool ]] || fail "no clipboard helper at $clipboard_tool"
mkdir -p "$outdir"
xvfb_pid='' app_pid=''
declare -A owner=([clipboard]='' [primary]='')
make_work owner app_pid xvfb_pid

# The program gives up on an owner's answer after this long (kPasteWaitMs).
paste_wait_ms=2000
now_ms() { echo $(($(date +%s%N) / 1000000)); }

start_xvfb "$work" -screen 0 1280x1024x24 -br || fail "no X server"
unset WAYLAND_DISPLAY
xdotool mousemove 1279 1023
mkdir -m 700 "$work/runtime"
XDG_RUNTIME_DIR=$work/runtime QT_QPA_PLATFORM=xcb "$settings" >"$work/settings.log" 2>&1 &
app_pid=$!
wid=$(window_shown '^Setup$' 15) || fail "no window 'Setup' within 15 s; output: $(cat "$work/settings.log")"
past_help_and_tour

# An X client that owns SELECTION (clipboard or primary) with TEXT and
# stays until another takes it: its pid in owner[SELECTION], once another
# client has read the text from it.
own() {
  local selection=$1 text=$2 deadline
  printf %s "$text" >"$work/owned-$selection"
  xclip -quiet -selection "$selection" -i "$work/owned-$selection" >/dev/null 2>&1 &
  owner[$selection]=$!
  deadline=$(($(now_ms) + 5000))
  until [[ $(timeout 2 xclip -o -selection "$selection" 2>/dev/null) == "$text" ]]; do
    (($(now_ms) < deadline)) || fail "xclip does not serve '$text' on the $selection selection"
    sleep 0.05
  done
}
drop_owner() {
  end_processes "${owner[$1]}"
  owner[$1]=''
}
# The owner, stopped, continued: it answers the questions it holds in
# order, so once it has answered another client's, it has answered those.
continue_owner() {
  local answer
  kill -CONT "${owner[$1]}"
  answer=$(timeout 5 xclip -o -selection "$1" 2>/dev/null)
  [[ $answer == "$2" ]] || fail "the $1 owner, continued, does not answer ('$answer')"
}

# The program's window that no window manager would frame (override-
# redirect): a menu, the only such window open at the times asked. Its id
# in menu; fails after DEADLINE (ms since the epoch).
menu_shown() {
  local deadline=$1 w
  while :; do
    for w in $(xdotool search --onlyvisible --class '^com\.orvan\.QSX44Settings$' 2>/dev/null); do
      [[ $(xwininfo -id "$w" 2>/dev/null) == *"Override Redirect State: yes"* ]] && { menu=$w; return 0; }
    done
    (($(now_ms) < deadline)) || return 1
    sleep 0.05
  done
}
# Waits up to $1 ms (3000 unless given) for the menu to go.
menu_gone() {
  local deadline=$(($(now_ms) + ${1:-3000}))
  while [[ $(xwininfo -id "$menu" 2>/dev/null) == *IsViewable* ]]; do
    (($(now_ms) < deadline)) || return 1
    sleep 0.05
  done
}
# The Settings menu's entry with key $1, once the menu is up: the id of the
# window titled $2 that it shows, printed.
settings_entry() {
  focus_window "$wid"
  xdotool key alt+s
  menu_shown $(($(now_ms) + 5000)) || return 1
  xdotool key "$1"
  window_shown "^$2\$" 5
}

# The base-address popup from the menu, its box clicked: X and Y are the
# popup's. A popup still open is closed first (the menu would close it).
open_box() {
  local id
  if id=$(window_shown '^Base Address$' 0); then
    focus_window "$id"
    xdotool key Escape
    window_gone '^Base Address$' 3 || fail "Escape left 'Base Address' up"
  fi
  id=$(settings_entry b 'Base Address') || fail "Alt+S, B: no 'Base Address' window"
  eval "$(xdotool getwindowgeometry --shell "$id")"
  focus_window "$id"
  xdotool mousemove $((X + 80)) $((Y + 18)) click 1
}
# What the box holds, into got, read through the clipboard: Ctrl+A, Ctrl+C,
# and the clipboard read once the program owns it, which shows when the
# xclip that owned it before (one is started when none does) ends, as it
# does when it loses the clipboard. So no text an owner held before, the
# program included, is taken for the box's.
box_text() {
  [[ -n ${owner[clipboard]} ]] || own clipboard 'not the box'
  xdotool key ctrl+a ctrl+c
  wait_exit 3 "the clipboard's owner to end, the program taking it" "${owner[clipboard]}" ||
    { got="(Ctrl+C took no clipboard)"; return 1; }
  owner[clipboard]=''
  got=$("$clipboard_tool" 2>/dev/null)
}
# Waits until the box reads $1, up to $2 ms; the text last read in got.
box_reads() {
  local deadline=$(($(now_ms) + $2))
  while :; do
    box_text && [[ $got == "$1" ]] && return 0
    (($(now_ms) < deadline)) || return 1
  done
}
# The 'IRQ Level' popup from the menu, painted, within DEADLINE (ms since the
# epoch): its picture in $work/irq.png the first time, the same picture after.
irq_shot() {
  import -display "$DISPLAY" -window root "$work/shot.png" 2>/dev/null &&
    convert "$work/shot.png" -crop "${IW}x${IH}+${IX}+${IY}" +repage "$1"
}
irq_popup_by() {
  local deadline=$1 id X Y WIDTH HEIGHT SCREEN WINDOW ae
  id=$(settings_entry i 'IRQ Level') || return 1
  eval "$(xdotool getwindowgeometry --shell "$id")"
  IX=$X IY=$Y IW=$WIDTH IH=$HEIGHT
  while :; do
    if [[ -e $work/irq.png ]]; then
      irq_shot "$work/now.png" &&
        ae=$(compare -metric AE "$work/now.png" "$work/irq.png" null: 2>&1) && [[ ${ae%%.*} == 0 ]] && break
    else
      # The first picture: two screenshots alike, the popup painted.
      irq_shot "$work/a.png" && irq_shot "$work/b.png" &&
        ae=$(compare -metric AE "$work/a.png" "$work/b.png" null: 2>&1) && [[ ${ae%%.*} == 0 ]] &&
        mv "$work/b.png" "$work/irq.png" && break
    fi
    (($(now_ms) < deadline)) || return 1
  done
  shown_at=$(now_ms)
  focus_window "$id"
  xdotool key Escape
  window_gone '^IRQ Level$' 3
}
irq_popup_by $(($(now_ms) + 10000)) || fail "no 'IRQ Level' popup painted from the menu"
cp "$work/irq.png" "$outdir/clipboard-irq.png"
echo "the 'IRQ Level' popup, painted: $outdir/clipboard-irq.png"

# A live owner: Ctrl+A, Ctrl+V pastes its text over the box's.
own clipboard 2A8
open_box
xdotool key ctrl+a ctrl+v
box_reads 2A8 3000 || fail "a paste from a live owner: the box reads '$got', not 2A8"
echo "live owner: Ctrl+A, Ctrl+V put 2A8 into the box"

# A stopped owner: while the paste waits, the menu opens 'IRQ Level' and it
# is painted, well before the 5 s a blocking paste waits for a first answer.
own clipboard 3F0
kill -STOP "${owner[clipboard]}"
open_box
xdotool key ctrl+a
pasted=$(now_ms)
xdotool key ctrl+v
irq_popup_by $((pasted + 3000)) ||
  fail "stopped owner: 'IRQ Level' not painted within 3 s of Ctrl+V (screenshot: $work/shot.png)"
echo "stopped owner: 'IRQ Level' painted $((shown_at - pasted)) ms after Ctrl+V"

# A stopped owner, the box left alone: the paste is given up after its
# wait, which is what the script waits for; then the owner answers late,
# and the box keeps its text, the selection included.
open_box
xdotool key ctrl+a ctrl+v
sleep "$(((paste_wait_ms + 500) / 1000)).$(((paste_wait_ms + 500) % 1000))"
continue_owner clipboard 3F0
box_text
[[ $got == 2A8 ]] || fail "stopped owner: after the paste was given up the box reads '$got', not 2A8"
echo "stopped owner: the box still reads 2A8 after the paste was given up and the owner answered late"

# A stopped owner that answers within the wait, after the box was typed
# into: the answer no longer fits the box and stays out.
own clipboard 3F0
kill -STOP "${owner[clipboard]}"
open_box
xdotool key ctrl+a ctrl+v
xdotool type 1
continue_owner clipboard 3F0
box_text
[[ $got == 1 ]] || fail "a paste answered after the box was typed into: the box reads '$got', not 1"
echo "typed into while the paste waited: the late answer stays out, the box reads 1"

# The primary selection: a middle click right of the text pastes at the end
# from a live owner; from a stopped one, the program stays responsive and
# the box keeps its text.
# Opening the popup selects the box's text, which takes the primary
# selection: the owner comes after.
open_box
own primary 1F0
xdotool mousemove $((X + 60 + 37)) $((Y + 18)) click 2
box_reads 11F0 3000 || fail "a middle click with a live owner: the box reads '$got', not 11F0"
drop_owner primary
open_box
own primary 3F0
kill -STOP "${owner[primary]}"
pasted=$(now_ms)
xdotool mousemove $((X + 60 + 37)) $((Y + 18)) click 2
irq_popup_by $((pasted + 3000)) ||
  fail "stopped selection owner: 'IRQ Level' not painted within 3 s of the middle click (screenshot: $work/shot.png)"
open_box
box_text
[[ $got == 11F0 ]] || fail "stopped selection owner: the box reads '$got', not 11F0"
drop_owner primary
echo "middle click: 1F0 pasted from a live owner; with a stopped one 'IRQ Level' painted $((shown_at - pasted)) ms after the click and the box unchanged"

# The box's context menu: shown at once, its Paste entry enabled when the
# owner's answer comes.
own clipboard 100
open_box
xdotool key ctrl+a
xdotool click 3
menu_shown $(($(now_ms) + 3000)) || fail "a right click in the box showed no menu"
# P takes the Paste entry once it is enabled: until then the menu stays.
deadline=$(($(now_ms) + 3000))
until xdotool key p && menu_gone 300; do
  (($(now_ms) < deadline)) || fail "the menu's Paste did not paste from a live owner"
done
box_reads 100 3000 || fail "the menu's Paste with a live owner: the box reads '$got', not 100"
own clipboard 3F0
kill -STOP "${owner[clipboard]}"
open_box
xdotool key ctrl+a
clicked=$(now_ms)
xdotool click 3
menu_shown $((clicked + 1500)) ||
  fail "a right click with a stopped owner: no menu within 1.5 s (the paste waits $paste_wait_ms ms)"
echo "stopped owner: the context menu shown $(($(now_ms) - clicked)) ms after the right click"
xdotool key p Escape
menu_gone || fail "Escape left the context menu up"
continue_owner clipboard 3F0
box_text
[[ $got == 100 ]] || fail "the menu with a stopped owner: the box reads '$got', not 100"
echo "context menu: Paste from a live owner put 100 in; with a stopped owner the menu came at once and the box kept its text"

# File > Copy Settings: the settings as lines of text on the clipboard, as
# another program reads them, once the program has taken the clipboard.
open_box
xdotool key ctrl+a
xdotool type 2F8
xdotool key Return
own clipboard 'not the settings'
focus_window "$wid"
xdotool key alt+f
menu_shown $(($(now_ms) + 5000)) || fail "Alt+F showed no menu"
xdotool key c
owner_gone() { ! process_running "${owner[clipboard]}"; }
wait_until 3 "File > Copy Settings to take the clipboard" owner_gone || fail "File > Copy Settings took no clipboard"
owner[clipboard]=''
got=$(xclip -o -selection clipboard 2>/dev/null)
want="Base address: 2F8; switches A3 OFF, A4 OFF, A5 OFF, A6 OFF, A7 OFF, A8 ON, A9 OFF
Interrupt level: None; every jumper open
Termination: not chosen yet
Hint: 2F8–2FF: COM2 on most PCs"
want=$(printf '%b' "$want")
# This computer's own part of a hint depends on the machine: not compared.
[[ $got == "$want"* ]] || fail "File > Copy Settings put on the clipboard:
$got
and not:
$want"
echo "File > Copy Settings: the settings' lines read back with xclip"

# File > Save Settings Sheet...: the file dialog, a name typed into it, the
# page written as PDF with the values in its text.
sheet_says() { [[ -s $1 ]] && pdftotext "$1" - 2>/dev/null | grep -q "Base address 2F8"; }
focus_window "$wid"
xdotool key alt+f
menu_shown $(($(now_ms) + 5000)) || fail "Alt+F showed no menu"
xdotool key s
dialog=$(window_shown '^Save Settings Sheet$' 5) || fail "File > Save Settings Sheet... showed no file dialog"
focus_window "$dialog"
xdotool key ctrl+a
xdotool type "$work/sheet.pdf"
xdotool key Return
wait_until 10 "the sheet saved as $work/sheet.pdf" sheet_says "$work/sheet.pdf" ||
  fail "no sheet with the base address in $work/sheet.pdf"
window_gone '^Save Settings Sheet$' 3 || fail "the file dialog stayed up after the sheet was saved"
echo "File > Save Settings Sheet...: the desktop's file dialog, then the page as PDF"

kill -0 "$app_pid" 2>/dev/null || fail "the program ended; output: $(cat "$work/settings.log")"
echo "PASS: pastes from live owners of the clipboard and the primary selection go in; with stopped owners the program stays responsive and the box keeps its text"
