#!/usr/bin/env bash
# Configures (once) and builds the fuzz targets with clang++ in a tree of their own.
#   build.sh BUILD_DIR [CLANG++]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=$1
cxx=${2:-clang++}
if [[ ! -f $build/CMakeCache.txt ]]; then
  cmake -S "$here" -B "$build" -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$build" -j"$(nproc 2>/dev/null || echo 2)"
