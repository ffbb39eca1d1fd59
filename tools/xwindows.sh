# Helpers for the scripts that drive Settings from outside: waits with a
# deadline, windows found by title, the wait for a process's end, private
# servers (Xvfb, Weston). Sourced, not run.

# ---- Waiting with a deadline ------------------------------------------------
# What the program does in its own time is looked at every 50 ms up to a
# deadline, never once after a fixed pause (which fails on a loaded machine
# and wastes time on an idle one). A wait that runs out says what it waited
# for and saw last, and keeps a screenshot of that moment.

# Where a wait that runs out keeps its screenshot:
# DIR/NAME-waited-for-WHAT.png. Those of an earlier run of NAME are removed,
# so that only this run's failure leaves one.
#   failure_shots "$outdir" "wm-$wm"
failure_shots() {
  wait_shot_prefix=$1/$2-waited-for-
  rm -f "$wait_shot_prefix"*.png
}

# The screen as it is now, into the PNG file given: the X server of DISPLAY.
# A script on another display server defines its own after sourcing this.
take_screenshot() {
  [[ -n ${DISPLAY:-} ]] || return 1
  timeout 20 import -display "$DISPLAY" -window root "$1" 2>/dev/null
}

# The pids (space-separated) whose end ends every wait at once: a program
# that died is not waited for until the deadline. Set by the script.
watch_pids=''

# wait_until SECONDS WHAT COMMAND [ARG...]
# Runs the command in this shell (variables it sets stay set) until it
# succeeds, every 50 ms for at most SECONDS (decimals allowed), and prints
# the standard output of the try that succeeded. The command prints what it
# sees to standard error; when the time runs out, or a process of
# watch_pids ends, that of its last try is told with WHAT (the condition in
# words) and the screenshot's name, and the wait fails.
#   wid=$(wait_until 5 "a window titled 'Setup'" window_up '^Setup$')
wait_until() {
  local seconds=$1 what=$2 deadline out err ended
  shift 2
  deadline=$((${EPOCHREALTIME/[.,]/} + $(_microseconds "$seconds")))
  out=$(mktemp) err=$(mktemp)
  while :; do
    # Asked before the look: an end may be what makes the condition true (the
    # program's own), so the look after it decides.
    ended=$(_watched_ended) || ended=''
    if "$@" >"$out" 2>"$err"; then
      cat "$out"
      rm -f "$out" "$err"
      return 0
    fi
    [[ -n $ended ]] && break
    ((${EPOCHREALTIME/[.,]/} > deadline)) && break
    sleep 0.05
  done
  _wait_report "$what" "${ended:-waited $seconds s} for $what" "$(cat "$out" "$err")"
  rm -f "$out" "$err"
  return 1
}

# holds_for SECONDS WHAT COMMAND [ARG...]
# Succeeds when the command succeeds at every look, every 50 ms, for the
# whole SECONDS: what must stay (a window the pointer has left) can only be
# watched for a span. The first miss is told as wait_until tells a time-out.
#   holds_for 0.6 "'Load' to stay up" window_up '^Load$' || fail ...
holds_for() {
  local seconds=$1 what=$2 start end out err
  shift 2
  start=${EPOCHREALTIME/[.,]/}
  end=$((start + $(_microseconds "$seconds")))
  out=$(mktemp) err=$(mktemp)
  while :; do
    if ! "$@" >"$out" 2>"$err"; then
      _wait_report "$what" "$what: it held only $(((${EPOCHREALTIME/[.,]/} - start) / 1000)) ms of $seconds s" \
        "$(cat "$out" "$err")"
      rm -f "$out" "$err"
      return 1
    fi
    ((${EPOCHREALTIME/[.,]/} >= end)) && break
    sleep 0.05
  done
  rm -f "$out" "$err"
}

_microseconds() {
  local whole=${1%%.*} frac=
  [[ $1 == *.* ]] && frac=${1#*.}
  frac=${frac}000000
  echo $((10#${whole:-0} * 1000000 + 10#${frac:0:6}))
}

# The first process of watch_pids that has ended, told in words; fails when
# all still run.
_watched_ended() {
  local pid name
  for pid in $watch_pids; do
    process_running "$pid" && continue
    name=$(cat "/proc/$pid/comm" 2>/dev/null) || name=process
    echo "$name (pid $pid) ended while it waited"
    return 0
  done
  return 1
}

# Tells a failed wait (CHECK MESSAGE SAW) on standard error and keeps the
# screenshot named after the check.
_wait_report() {
  local what=$1 message=$2 saw slug shot=''
  saw=$(tr -s '\n' ' ' <<<"$3" | sed 's/ *$//' | cut -c1-1500)
  if [[ -n ${wait_shot_prefix:-} ]]; then
    slug=$(tr -cs '[:alnum:]' '-' <<<"${what,,}" | sed 's/^-*//; s/-*$//' | cut -c1-70)
    shot=$wait_shot_prefix${slug%-}.png
    take_screenshot "$shot" || shot="(none: the screenshot failed)"
  fi
  echo "WAITED: $message; saw last: ${saw:-nothing}${shot:+; screenshot: $shot}" >&2
}

# One look: two screenshots in a row are alike, nothing being drawn; the
# second is kept in the PNG file given.
#   wait_until 5 "the screen to hold still" screen_still "$out"
screen_still() {
  local ae
  take_screenshot "$1.before.png" && take_screenshot "$1" || { echo "no screenshot" >&2; return 1; }
  ae=$(compare -metric AE "$1.before.png" "$1" null: 2>&1)
  rm -f "$1.before.png"
  [[ ${ae%%.*} == 0 ]] && return 0
  echo "$ae pixels changed between two screenshots" >&2
  return 1
}

# ---- Windows on X -------------------------------------------------------------

# The ids of the visible windows whose titles match the pattern, one a
# line; fails when xdotool could not run through its search ten times. A
# search ends with an X error when a window goes away during it, as a
# starting program's do, so it is asked again.
visible_ids() {
  local out _
  for _ in 1 2 3 4 5 6 7 8 9 10; do
    # xdotool search exits 1 both for "none found" and on an X error; only
    # the first prints nothing to standard error.
    if out=$(xdotool search --onlyvisible --name "$1" 2>&1); then
      echo "$out"
      return 0
    elif [[ -z $out ]]; then
      return 0
    fi
  done
  return 1
}

# The titles of the visible windows, for a wait's "saw last".
visible_titles() {
  local id list=''
  for id in $(visible_ids .); do list+=" '$(xdotool getwindowname "$id" 2>/dev/null)'"; done
  echo "visible windows:${list:- none}"
}

# One look: the first visible window whose title matches the pattern, printed.
window_up() {
  local ids
  ids=$(visible_ids "$1") && [[ -n $ids ]] && { head -n1 <<<"$ids"; return 0; }
  visible_titles >&2
  return 1
}

# One look: no visible window's title matches the pattern. A search that
# failed on X errors proves nothing.
window_down() {
  local ids
  ids=$(visible_ids "$1") && [[ -z $ids ]] && return 0
  visible_titles >&2
  return 1
}

# One look: a menu is open, that is a popup window (override-redirect, as
# Qt makes a menu; its window type is not kept when a menu shows again) is
# shown on the root. Nothing else pops up while no pointer rests on a tip.
menu_open() {
  local id
  for id in $(xdotool search --onlyvisible --maxdepth 1 --class . 2>/dev/null); do
    xwininfo -id "$id" 2>/dev/null | grep -q 'Override Redirect State: yes' && return 0
  done
  echo "no popup shown; $(visible_titles)" >&2
  return 1
}

# One look: the process has ended.
process_ended() {
  process_running "$1" || return 0
  echo "process $1 still runs" >&2
  return 1
}

# wait_exit SECONDS WHAT PID
# Waits, as wait_until does, for the process (a child of this shell) to end,
# reaps it and sets exit_code to its code.
#   wait_exit 5 "the program to end after File > Exit" "$app_pid" || fail "..."
wait_exit() {
  wait_until "$1" "$2" process_ended "$3" || return 1
  wait "$3"
  exit_code=$?
}

# The first visible window whose title matches the pattern, printed; fails
# when none shows within the seconds given.
#   wid=$(window_shown '^Setup$' 15)
window_shown() {
  wait_until "$2" "a visible window titled $1" window_up "$1"
}

# Succeeds once no visible window's title matches the pattern, within the
# seconds given.
#   window_gone '^Base Address$' 3
window_gone() {
  wait_until "$2" "no visible window titled $1" window_down "$1"
}

# Gives the window the keyboard focus and waits up to 5 s until it has it;
# a window that does not take it is no failure here (the key that follows
# shows what happened). xdotool's own --sync waits without a limit.
#   focus_window "$help"
focus_window() {
  timeout 5 xdotool windowfocus --sync "$1" 2>/dev/null || true
}

# From the main window given, Alt with a menu's key, then an entry's key: the
# id of the window titled as given that this shows, printed; fails when it
# does not show within 5 s.
#   tech=$(open_from_menu_bar "$wid" h t 'Technical Support')
open_from_menu_bar() {
  focus_window "$1"
  xdotool key "alt+$2"
  wait_until 5 "the menu of Alt+$2 to open" menu_open || return 1
  xdotool key "$3"
  window_shown "^$4\$" 5
}

# Past the start as a user meets it: Enter in the help window, which comes
# by itself, hides it and starts the tour; Escape in the tour's first popup
# hides that. Fails the script through its own `fail`.
#   past_help_and_tour
past_help_and_tour() {
  local help tour
  help=$(window_shown '^Instructions for Settings utility$' 5) || fail "the help window did not come up"
  focus_window "$help"
  xdotool key Return
  window_gone '^Instructions for Settings utility$' 5 || fail "Enter left the help window up"
  tour=$(window_shown '^Base Address$' 5) || fail "the tour opened no 'Base Address' window"
  focus_window "$tour"
  xdotool key Escape
  window_gone '^Base Address$' 5 || fail "Escape left the tour's 'Base Address' window up"
}

# Where a window is ("WxH at X,Y"), printed; fails unless it lies inside a
# screen of the width and height given and clear of the main window's title
# and menu bar, as the program places a window when no manager does.
#   where=$(placed_clear_of_menu "$tech" 1280 1024) || fail "it is $where"
placed_clear_of_menu() {
  local X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$1")"
  echo "${WIDTH}x${HEIGHT} at $X,$Y"
  ((X > 0 && Y > 30 && X + WIDTH <= $2 && Y + HEIGHT <= $3))
}

# ---- Servers ------------------------------------------------------------------

# Starts Xvfb on a free display with the options given, sets xvfb_pid and
# exports DISPLAY. The server's log is DIR/xvfb.log; fails, saying why on
# standard error, when no server comes up.
#   start_xvfb "$work" -screen 0 1280x1024x24 -br || fail "no X server"
# -noreset: a server that resets when its last client leaves (a short
# xdotool call, often) refuses a client that connects meanwhile.
start_xvfb() {
  local dir=$1 _
  shift
  # Both its streams to the log: a server holding the script's own would
  # keep the test runner waiting after the script ended.
  Xvfb -displayfd 3 "$@" -noreset -nolisten tcp 3>"$dir/display" >"$dir/xvfb.log" 2>&1 &
  xvfb_pid=$!
  local watch_pids=$xvfb_pid wait_shot_prefix=''
  wait_until 5 "Xvfb to give its display number" test -s "$dir/display" ||
    { echo "Xvfb gave no display number: $(cat "$dir/xvfb.log")" >&2; return 1; }
  export DISPLAY=:$(head -n1 "$dir/display")
}

# start_weston BACKEND WIDTH HEIGHT
# Starts Weston with its BACKEND (headless, x11: inside the X server of
# DISPLAY), an output of WIDTH x HEIGHT and its debug streams on, on a socket
# of its own in XDG_RUNTIME_DIR (a folder of mode 0700); sets weston_pid and
# exports WAYLAND_DISPLAY. Its log is XDG_RUNTIME_DIR/weston-BACKEND.log;
# fails, saying why on standard error, when it does not come up.
#   start_weston headless 1280 1024 || fail "no Weston"
start_weston() {
  local backend=$1 socket=settings-$1-$$ log=$XDG_RUNTIME_DIR/weston-$1.log
  # Weston's defaults but for its on-screen keyboard, which a text box with
  # the keyboard would bring up over the lower part of the screen.
  printf '[input-method]\npath=\n' >"$XDG_RUNTIME_DIR/weston.ini"
  weston --backend="$backend-backend.so" --use-pixman --socket="$socket" --width="$2" --height="$3" --debug \
    --config="$XDG_RUNTIME_DIR/weston.ini" --idle-time=0 >"$log" 2>&1 &
  weston_pid=$!
  local watch_pids=$weston_pid wait_shot_prefix=''
  wait_until 5 "Weston's socket" test -S "$XDG_RUNTIME_DIR/$socket" ||
    { echo "Weston ($backend) did not start: $(cat "$log")" >&2; return 1; }
  export WAYLAND_DISPLAY=$socket
}

# ---- What the board must show -------------------------------------------------

# board_looks TOOL DIR
# Runs the circle-looks helper TOOL (see tests/realwindow/circle_looks.cpp)
# into DIR, with a runtime folder of its own, and reads DIR/circles.txt into
# the array circles, a circle a line ("Name Left Top Width Height"); fails
# the script through its own `fail` when the helper does.
#   board_looks "$looks_tool" "$work/looks"
board_looks() {
  mkdir -p "$2" && mkdir -p -m 700 "$2/runtime" || fail "cannot make $2"
  XDG_RUNTIME_DIR=$2/runtime "$1" "$2" >"$2/looks.log" 2>&1 ||
    fail "circle look helper failed: $(cat "$2/looks.log")"
  mapfile -t circles <"$2/circles.txt"
}

# ---- The script's own ---------------------------------------------------------

# Fails the script, through its own `fail`, unless every tool named is on
# the PATH.
#   need_tools Xvfb xdotool import convert
need_tools() {
  local tool
  for tool; do command -v "$tool" >/dev/null || fail "$tool is not installed"; done
}

# Makes the script's scratch folder, work, and sees to it that however the
# script ends (INT and TERM end it with code 1) the processes whose pids the
# variables named hold are ended (see end_processes) and the folder removed.
# A variable may be an array; its pids are read at the end, not now.
#   xvfb_pid='' app_pid=''
#   make_work app_pid xvfb_pid
make_work() {
  work=$(mktemp -d)
  _work_pid_vars=("$@")
  trap _end_work EXIT
  trap 'exit 1' INT TERM
}

_end_work() {
  local -n _pids
  local -a all=()
  for _pids in "${_work_pid_vars[@]}"; do all+=("${_pids[@]}"); done
  end_processes "${all[@]}"
  rm -rf "$work"
}

# Ends the script's own background processes given by pid (empty ones are
# skipped): each is asked with SIGTERM (a stopped one is continued first) and
# killed when it has not gone within 5 s, then reaped: a process that hangs
# in its shutdown must not hold the script, as a bare `wait` would.
#   end_processes "$app_pid" "$wm_pid" "$xvfb_pid"
end_processes() {
  local pid deadline
  local -a pids=()
  for pid; do [[ -n $pid ]] && pids+=("$pid"); done
  ((${#pids[@]})) || return 0
  kill -CONT "${pids[@]}" 2>/dev/null
  kill "${pids[@]}" 2>/dev/null
  deadline=$(($(date +%s%N) + 5000000000))
  for pid in "${pids[@]}"; do
    while process_running "$pid" && (($(date +%s%N) < deadline)); do sleep 0.05; done
    process_running "$pid" && kill -KILL "$pid" 2>/dev/null
  done
  wait "${pids[@]}" 2>/dev/null
  return 0
}

# Whether the process runs still: a child that ended but is not reaped yet
# (a zombie) has ended, though `kill -0` still finds it.
process_running() {
  local stat
  read -r stat 2>/dev/null <"/proc/$1/stat" || return 1
  stat=${stat##*) }
  [[ ${stat%% *} != Z ]]
}
