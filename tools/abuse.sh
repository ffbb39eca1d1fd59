#!/usr/bin/env bash
# A long seeded random run of real X input against the real program on a
# private Xvfb (tools/abuse.py does the work), watching that it stays alive,
# reports nothing, shows no unexpected window and does not keep growing, and
# that File > Exit ends it with code 0. One run per seed; a table at the end.
#   tools/abuse.sh [-p PROGRAM] [-o OUTDIR] [-n EVENTS] [SEED ...]
# Defaults: the sanitizer build (build-asan/app/Settings, from
# `cmake --preset asan && cmake --build --preset asan --target Settings`),
# else build/app/Settings; 10000 events; seed 1; output in
# build/abuse/seed-N (the program's output, findings, screenshots, RSS samples).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
program='' out=$root/build/abuse events=10000
usage() {
  echo "usage: $0 [-p PROGRAM] [-o OUTDIR] [-n EVENTS] [SEED ...]" >&2
  exit 2
}
while getopts p:o:n:h opt; do
  case $opt in
    p) program=$OPTARG ;;
    o) out=$OPTARG ;;
    n) events=$OPTARG ;;
    *) usage ;;
  esac
done
shift $((OPTIND - 1))
seeds=("$@")
((${#seeds[@]})) || seeds=(1)
for s in "$events" "${seeds[@]}"; do [[ $s =~ ^[0-9]+$ ]] || usage; done
if [[ -z $program ]]; then
  for p in "$root/build-asan/app/Settings" "$root/build/app/Settings"; do
    [[ -x $p ]] && { program=$p; break; }
  done
fi
[[ -n $program && -x $program ]] || {
  echo "no Settings program: build it first (cmake --build --preset asan --target Settings)" >&2
  exit 1
}
# Debian's own Python where there is one, with no pipeline (set -e would end
# the script without a word on a SIGPIPE).
python=/usr/bin/python3
[[ -x $python ]] || python=$(command -v python3) || {
  echo "no python3" >&2
  exit 1
}

# The sanitizer build's reports stop the program; leaks are checked at exit.
# A small quarantine keeps freed memory from looking like growth, also when
# the caller (the sanitizer preset's ctest) gives options of its own.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:detect_stack_use_after_return=1}:quarantine_size_mb=16
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/tests/lsan.supp:print_suppressions=0}

. "$root/tools/xwindows.sh"
xvfb_pid=''
trap 'end_processes "$xvfb_pid"' EXIT
trap 'exit 1' INT TERM

echo "program: $program"
failed=0 results=()
for seed in "${seeds[@]}"; do
  dir=$out/seed-$seed
  rm -rf "$dir"
  mkdir -p "$dir"
  echo "== seed $seed, $events events"
  # A server of its own for each seed, as the window tests start theirs.
  if ! start_xvfb "$dir" -screen 0 1280x1024x24; then
    failed=1
    continue
  fi
  if "$python" "$root/tools/abuse.py" --program "$program" --layout "$root/app/template.layout" \
    --board "$root/app/board.bmp" --out "$dir" --events "$events" --seed "$seed" \
    --display "$DISPLAY" --xvfb-pid "$xvfb_pid" | tee "$dir/run.log"; then
    :
  else
    failed=1
  fi
  end_processes "$xvfb_pid"
  xvfb_pid=''
  results+=("$(grep '^RESULT ' "$dir/run.log" | tail -n1)")
done

echo
printf '%-6s %8s %9s %7s %6s %8s %8s %11s %11s %5s %s\n' seed events 'events/s' crashes early reports windows \
  'RSS start' 'RSS end' exit verdict
for r in "${results[@]}"; do
  [[ -n $r ]] || continue
  declare -A f=()
  for kv in ${r#RESULT }; do f[${kv%%=*}]=${kv#*=}; done
  printf '%-6s %8s %9s %7s %6s %8s %8s %8s KiB %8s KiB %5s %s\n' "${f[seed]:--}" "${f[events]:--}" \
    "${f[events_per_second]:--}" "${f[crashes]:--}" "${f[early_exits]:--}" "${f[reports]:--}" "${f[unexpected_windows]:--}" \
    "${f[rss_start_kib]:--}" "${f[rss_end_kib]:--}" "${f[exit_code]:--}" "${f[verdict]:--}"
  unset f
done
exit "$failed"
