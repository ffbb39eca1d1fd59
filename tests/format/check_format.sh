#!/usr/bin/env bash
# Fails when a source of the project is not formatted as .clang-format says.
#   check_format.sh SOURCE_DIR
set -euo pipefail
cd "$1"
mapfile -t files < <(find app bench driver fuzz setupctrls tests tools vcl -type f \( -name '*.cpp' -o -name '*.h' \) | sort)
((${#files[@]})) || { echo "no sources found under $1" >&2; exit 1; }
clang-format --dry-run --Werror "${files[@]}"
echo "${#files[@]} sources formatted"
