# Waiting for windows by title on an X display, for the scripts that drive
# Settings with xdotool. Sourced, not run.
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
