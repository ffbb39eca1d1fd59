#!/usr/bin/env bash
# The layers as the build made them: the core library names no Qt, neither in
# the symbols it uses nor in the folders it is compiled and used with, and the
# product's libraries reach Qt only through the one that chooses the window
# system.
#   check_layers.sh CORE_LIBRARY "CORE_INCLUDE_DIRS" "PRODUCT_LIBRARY..."
set -uo pipefail
core=$1 includes=$2
shift 2
fail() { echo "FAIL: $*" >&2; exit 1; }
command -v nm >/dev/null || fail "nm is not installed"
[[ -f $core ]] || fail "no core library at $core"
# Qt's symbols: its classes (Q followed by a capital) and its q_/qt_ functions.
qt_symbols() { nm -u --demangle "$1" 2>/dev/null | grep -E '(^|[^A-Za-z_])(Q[A-Z][A-Za-z]+::|qt_|qRegister|QMetaObject)' | head -n5; }
found=$(qt_symbols "$core")
[[ -z $found ]] || fail "the core library uses Qt: $found"
for dir in ${includes//;/ }; do
  [[ $dir == *[Qq]t6* || -e $dir/qt || -e $dir/QtCore ]] && fail "the core library is compiled with '$dir', which holds Qt or the Qt side's headers"
done
for library in "$@"; do
  [[ -f $library ]] || fail "no library at $library"
  found=$(qt_symbols "$library")
  [[ -z $found ]] || fail "$(basename "$library") uses Qt: $found"
done
echo "PASS: the core and the product's libraries name no Qt"
