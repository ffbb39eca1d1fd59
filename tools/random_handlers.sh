#!/usr/bin/env bash
# A long seeded random run over the option handlers: the suite's short run
# (test Handlers.ASeededRandomRunKeepsEveryPictureInStep) with more events or
# another seed. It prints the events done, the commits and the time taken.
#   tools/random_handlers.sh [EVENTS] [SEED]      (default 50000 events)
# Needs build/tests/app_tests (cmake --build build --target app_tests).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
tests=$root/build/tests/app_tests
[[ -x $tests ]] || { echo "no $tests: build the target app_tests first" >&2; exit 1; }
events=${1:-50000}
seed=${2:-20241216}
[[ $events =~ ^[0-9]+$ && $seed =~ ^[0-9]+$ ]] || { echo "usage: $0 [EVENTS] [SEED]" >&2; exit 2; }
HANDLERS_RANDOM_EVENTS=$events HANDLERS_RANDOM_SEED=$seed QT_QPA_PLATFORM=offscreen \
  "$tests" --gtest_filter='Handlers.ASeededRandomRunKeepsEveryPictureInStep' 2>&1 |
  grep -v 'This plugin does not support'
