# A private Xvfb, and waiting for windows by title on it, for the scripts
# that drive Settings with xdotool. Sourced, not run.
#
# xdotool ends with an X error when a window it is reading goes away during
# its search, which a starting program does often (Qt makes and drops
# windows as it comes up). A lone `xdotool search --sync` can so end early
# with nothing found; these ask again until their deadline.

# The first visible window whose title matches the pattern, printed; fails
# when none shows within the whole seconds given.
#   wid=$(window_shown '^Setup$' 15)
window_shown() {
  local pattern=$1 seconds=$2 found deadline
  deadline=$(($(date +%s%N) + seconds * 1000000000))
  while :; do
    found=$(xdotool search --onlyvisible --name "$pattern" 2>/dev/null | head -n1)
    [[ -n $found ]] && { echo "$found"; return 0; }
    (($(date +%s%N) > deadline)) && return 1
    sleep 0.05
  done
}

# Succeeds once no visible window's title matches the pattern, within the
# whole seconds given. A search that failed on an X error proves nothing: it
# counts as gone only when xdotool ran through and found none.
#   window_gone '^Base Address$' 3
window_gone() {
  local pattern=$1 seconds=$2 out deadline
  deadline=$(($(date +%s%N) + seconds * 1000000000))
  while :; do
    # xdotool search exits 1 both for "none found" and on an X error; only
    # the first prints nothing to standard error.
    if out=$(xdotool search --onlyvisible --name "$pattern" 2>&1); then :; elif [[ -z $out ]]; then return 0; fi
    (($(date +%s%N) > deadline)) && return 1
    sleep 0.05
  done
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
  sleep 0.5
  xdotool key "$3"
  window_shown "^$4\$" 5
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

# Starts Xvfb on a free display with the options given, sets xvfb_pid and
# exports DISPLAY. The server's log is DIR/xvfb.log; fails, saying why on
# standard error, when no server comes up.
#   start_xvfb "$work" -screen 0 1280x1024x24 -br || fail "no X server"
# -noreset: a server resets whenever its last client leaves, and a client
# that connects meanwhile is refused. The scripts' short xdotool calls are
# often the last client, and the program, started right after one, then
# could not connect now and then when tests ran side by side.
start_xvfb() {
  local dir=$1 _
  shift
  # Its output to the log, both streams: a server that kept the test's own
  # would keep the test runner waiting after the script ended.
  Xvfb -displayfd 3 "$@" -noreset -nolisten tcp 3>"$dir/display" >"$dir/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [[ -s $dir/display ]] && break
    kill -0 "$xvfb_pid" 2>/dev/null || { echo "Xvfb did not start: $(cat "$dir/xvfb.log")" >&2; return 1; }
    sleep 0.05
  done
  [[ -s $dir/display ]] || { echo "Xvfb gave no display number" >&2; return 1; }
  export DISPLAY=:$(head -n1 "$dir/display")
}

# Ends the script's own background processes given by pid (empty ones are
# skipped): each is asked with SIGTERM (a stopped one is continued first) and
# killed when it has not gone within 5 s, then reaped. A bare `wait` has no
# limit: a process that hung in its shutdown held the script, failed
# already, until the test runner's own limit.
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
