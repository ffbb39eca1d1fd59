#!/usr/bin/env bash
# Checks of the installed program and of its Debian package.
#   install_checks.sh install|layout|starts|desktop|appstream BUILD_DIR PREFIX
#   install_checks.sh package BUILD_DIR PACKAGE_DIR
set -euo pipefail

check=$1 build=$2 dir=$3
app_id=com.orvan.QSX44Settings
program=qsx44-settings

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Width and height of a PNG, from its header chunk.
png_size() {
  [[ $(head -c 8 "$1" | od -An -tx1 | tr -d ' \n') == 89504e470d0a1a0a ]] || return 1
  local w h
  w=$(od -An -tu1 -j16 -N4 "$1" | awk '{print $1*16777216 + $2*65536 + $3*256 + $4}')
  h=$(od -An -tu1 -j20 -N4 "$1" | awk '{print $1*16777216 + $2*65536 + $3*256 + $4}')
  echo "${w}x${h}"
}

desktop_key() { sed -n "s/^$1=//p" "$dir/share/applications/$app_id.desktop" | head -n1; }

case $check in
  install)
    rm -rf "$dir"
    "${CMAKE:-cmake}" --install "$build" --prefix "$dir"
    ;;

  layout)
    bin=$dir/bin/$program
    [[ -x $bin ]] || fail "no program $bin"
    for f in share/applications/$app_id.desktop share/metainfo/$app_id.metainfo.xml \
      share/icons/hicolor/scalable/apps/$app_id.svg share/man/man1/$program.1.gz \
      share/doc/$program/copyright share/doc/$program/changelog.gz; do
      [[ -s $dir/$f ]] || fail "missing $f"
    done
    for size in 48 256; do
      png=$dir/share/icons/hicolor/${size}x$size/apps/$app_id.png
      [[ $(png_size "$png") == "${size}x$size" ]] || fail "$png is not a ${size}x$size PNG"
    done
    grep -q '<svg' "$dir/share/icons/hicolor/scalable/apps/$app_id.svg" || fail "the scalable icon is no SVG"
    zcat "$dir/share/man/man1/$program.1.gz" | grep -q '^\.TH ' || fail "the manual page does not read"

    # The driver library sits where the program's run path points, inside
    # the prefix, and gives GetNumCards and nothing of its inside.
    runpath=$(readelf -d "$bin" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p')
    [[ $runpath == '$ORIGIN/'* ]] || fail "run path '$runpath' is not relative to the program"
    libdir=$(realpath -m "$dir/bin/${runpath#\$ORIGIN/}")
    lib=$libdir/libBDXWDM.so
    [[ -f $lib ]] || fail "no driver library at $lib"
    [[ $libdir == "$(realpath "$dir")"/* ]] || fail "$libdir lies outside the prefix"
    exports=$(nm -D --defined-only "$lib" | awk '$2 == "T" {print $3}')
    [[ $exports == GetNumCards ]] || fail "library exports: $exports"
    # The print module, loaded at the first print, lies beside the driver
    # library, where the program looks for it, and links as installed.
    module=$libdir/libvcl_qt_print.so
    [[ -f $module ]] || fail "no print module at $module"
    nm -D --defined-only "$module" | grep -qw vclqt_print || fail "$module has no entry vclqt_print"
    if env -u LD_LIBRARY_PATH ldd -r "$module" 2>&1 | grep -E 'not found|undefined symbol'; then
      fail "the print module does not link as installed"
    fi
    # Every library the program needs resolves, with no help from the environment.
    if env -u LD_LIBRARY_PATH ldd -r "$bin" 2>&1 | grep -E 'not found|undefined symbol'; then
      fail "the program does not link as installed"
    fi
    if readelf -d "$bin" | grep -q 'libBDXWDM.so'; then
      # The loader names it through the run path ($ORIGIN/../lib/...): compare the real place.
      taken=$(env -u LD_LIBRARY_PATH ldd "$bin" | awk '$1 == "libBDXWDM.so" {print $3}')
      [[ -n $taken && $(realpath -m "$taken") == "$lib" ]] || fail "libBDXWDM.so taken from '$taken', not from $libdir"
    fi

    # The entry starts the installed program and shows the installed icon;
    # the AppStream data names the entry.
    [[ $(desktop_key Exec) == "$program" ]] || fail "Exec is '$(desktop_key Exec)'"
    [[ $(desktop_key Icon) == "$app_id" ]] || fail "Icon is '$(desktop_key Icon)'"
    grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" \
      "$dir/share/metainfo/$app_id.metainfo.xml" || fail "the metainfo does not launch $app_id.desktop"
    echo "layout of $dir is complete"
    ;;

  starts)
    # The loader binds everything at start, so a program that is still
    # running after a moment found all of its libraries.
    runtime=$(mktemp -d)
    trap 'rm -rf "$runtime"' EXIT
    code=0
    env -u LD_LIBRARY_PATH QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$runtime" \
      timeout 3 "$dir/bin/$program" >"$runtime/out" 2>&1 || code=$?
    ((code == 124)) || { cat "$runtime/out"; fail "the installed program ended with $code"; }
    echo "the installed program runs"
    ;;

  desktop)
    out=$(desktop-file-validate "$dir/share/applications/$app_id.desktop" 2>&1) || { echo "$out"; fail "desktop-file-validate"; }
    [[ -z $out ]] || { echo "$out"; fail "desktop-file-validate has remarks"; }
    echo "desktop-file-validate: no remarks"
    ;;

  appstream)
    appstreamcli validate --no-net "$dir/share/metainfo/$app_id.metainfo.xml"
    appstreamcli validate-tree --no-net "$dir"
    ;;

  package)
    rm -rf "$dir"
    "${CPACK:-cpack}" --config "$build/CPackConfig.cmake" -B "$dir"
    deb=$(ls "$dir"/"$program"_*.deb)
    dpkg-deb --info "$deb"
    dpkg-deb --contents "$deb"
    depends=$(dpkg-deb --field "$deb" Depends)
    for d in libc6 libqt6widgets6; do
      [[ $depends == *"$d "* ]] || fail "Depends lacks $d: $depends"
    done
    lintian --fail-on error,warning --display-info "$deb"
    ;;

  *)
    echo "unknown check $check" >&2
    exit 2
    ;;
esac
