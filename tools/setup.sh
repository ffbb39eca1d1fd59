#!/usr/bin/env bash
# Installs what is missing, builds in build/, then starts the program or runs
# the test suite. Safe to repeat: each step is quick when nothing changed.
#   tools/setup.sh run              start Settings
#   tools/setup.sh test [-DOPT=..]  run every test with ctest (options go to cmake)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$root/build
packages=(
  cmake make g++ qt6-base-dev libgl-dev libfontconfig-dev libgtest-dev libgmock-dev libbenchmark-dev
  clang-format clang-tidy xvfb xauth x11-utils xdotool imagemagick fonts-wine fonts-liberation fonts-dejavu-core
  libxcb1-dev weston qt6-wayland openbox fluxbox wmctrl x11-xserver-utils
  librsvg2-bin desktop-file-utils appstream lintian dpkg-dev file binutils
  clang libclang-rt-14-dev llvm-14
  python3 xclip poppler-utils
  dbus-daemon at-spi2-core python3-pyatspi gir1.2-atspi-2.0
)

usage() {
  echo "usage: $0 run | test [-D<cmake option>=<value> ...]" >&2
  exit 2
}

install_missing() {
  local missing=() p
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null | grep -qx installed || missing+=("$p")
  done
  ((${#missing[@]})) || return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  if ((EUID != 0)); then
    command -v sudo >/dev/null || { echo "Missing packages and not root: ${missing[*]}" >&2; exit 1; }
    sudo=(sudo)
  fi
  "${sudo[@]}" apt-get update -q
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# Configures once; again only when options are given or the cache is gone.
configure() {
  if [[ ! -f $build/CMakeCache.txt || $# -gt 0 ]]; then
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
  fi
}

jobs=$(nproc 2>/dev/null || echo 2)

# Without a display the program runs on a private Xvfb; a screenshot shows
# what it drew, and Ctrl+C ends both.
work='' xvfb_pid='' app_pid=''
run_headless() {
  work=$(mktemp -d)
  . "$root/tools/xwindows.sh"
  trap 'end_processes "$app_pid" "$xvfb_pid"; rm -rf "$work"' EXIT
  trap 'exit 130' INT TERM
  start_xvfb "$work" -screen 0 1280x1024x24 || exit 1
  if [[ -z ${XDG_RUNTIME_DIR:-} ]]; then
    mkdir -m 700 "$work/runtime"
    export XDG_RUNTIME_DIR=$work/runtime
  fi
  QT_QPA_PLATFORM=xcb "$build/app/Settings" &
  app_pid=$!
  # The screenshot once the help window, which comes by itself, is drawn.
  if window_shown '^Instructions for Settings utility$' 15 >/dev/null &&
    wait_until 5 "the screen to hold still" screen_still "$build/Settings.png"; then
    echo "No display: Settings runs on Xvfb $DISPLAY; screenshot in $build/Settings.png"
  fi
  echo "Ctrl+C ends it."
  local code=0
  wait "$app_pid" || code=$?
  exit "$code"
}

cmd=${1:-}
[[ -n $cmd ]] || usage
shift
case $cmd in
  run)
    (($# == 0)) || usage
    install_missing
    configure
    cmake --build "$build" -j"$jobs" --target Settings
    if [[ -n ${DISPLAY:-} || -n ${WAYLAND_DISPLAY:-} ]]; then
      exec "$build/app/Settings"
    fi
    run_headless
    ;;
  test)
    for a in "$@"; do [[ $a == -D* ]] || usage; done
    install_missing
    configure "$@"
    cmake --build "$build" -j"$jobs"
    exec ctest --test-dir "$build" --output-on-failure -j"$jobs"
    ;;
  *) usage ;;
esac
