# Sourced by check.sh and tools/fuzz.sh with $here, $build and $target set:
# the libFuzzer options and sanitizer settings every run of a target uses.
mkdir -p "$build/artifacts"
fuzz_options=(-artifact_prefix="$build/artifacts/$target-" -rss_limit_mb=2048 -print_final_stats=1)
[[ -f $here/$target.dict ]] && fuzz_options+=(-dict="$here/$target.dict")
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$here/lsan.supp:print_suppressions=0}
export QT_QPA_PLATFORM=offscreen
