#!/usr/bin/env bash
# The suite's fuzz check of one target: every input of its committed corpus
# once, then RUNS new inputs from a fixed seed, so that each run is the same.
# Inputs that fail are kept in BUILD_DIR/artifacts.
#   check.sh BUILD_DIR TARGET RUNS
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=$1 target=$2 runs=$3
source "$here/options.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
echo "== corpus"
"$build/fuzz_$target" "${fuzz_options[@]}" -runs=0 "$here/corpus/$target"
echo "== $runs inputs from seed 1"
"$build/fuzz_$target" "${fuzz_options[@]}" -seed=1 -runs="$runs" "$work" "$here/corpus/$target"
