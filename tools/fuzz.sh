#!/usr/bin/env bash
# Long fuzz runs of one target, with the options and sanitizers of the suite's
# short runs.
#   tools/fuzz.sh TARGET [SECONDS | runs=N] [libFuzzer options ...]
#   tools/fuzz.sh list
# Targets: rtf, baseaddress, bmp, layout, procfiles. The default run is 60 seconds.
# The targets are built with clang++ in build/fuzz-build (FUZZ_BUILD to move
# it). A target's corpus grows in build/fuzz-build/corpus/TARGET from the one
# in fuzz/corpus/TARGET; an input that fails is kept in
# build/fuzz-build/artifacts. Keep such an input as a regression case by
# copying it into fuzz/corpus/TARGET once it is fixed. The run is niced and
# uses one core.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
here=$root/fuzz
build=${FUZZ_BUILD:-$root/build/fuzz-build}
targets=(rtf baseaddress bmp layout procfiles)

usage() {
  echo "usage: $0 TARGET [SECONDS | runs=N] [libFuzzer options ...] | list   (targets: ${targets[*]})" >&2
  exit 2
}

(($#)) || usage
target=$1
shift
if [[ $target == list ]]; then
  printf '%s\n' "${targets[@]}"
  exit 0
fi
[[ " ${targets[*]} " == *" $target "* ]] || usage
limit=60
if (($#)) && [[ $1 != -* ]]; then
  limit=$1
  shift
fi
case $limit in
  runs=[0-9]*) bound=(-runs="${limit#runs=}") ;;
  [0-9]*) bound=(-max_total_time="$limit") ;;
  *) usage ;;
esac

bash "$here/build.sh" "$build"
source "$here/options.sh"
corpus=$build/corpus/$target
mkdir -p "$corpus"
exec nice "$build/fuzz_$target" "${fuzz_options[@]}" "${bound[@]}" "$@" "$corpus" "$here/corpus/$target"
