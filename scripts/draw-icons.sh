#!/usr/bin/env bash
# Draws the application's icon again into the PNG files of resources/icons/hicolor, which are kept
# in the repository and installed from there; run it after the mark or the tile changes (the icon
# test compares the kept files with the drawing). The scalable SVG beside them is written by hand
# from the same path data. Builds tessaront-icons in the test build ($TESSARONT_BUILD, build/test).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build="${TESSARONT_BUILD:-$here/build/test}"
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTESSARONT_BUILD_TESTS=ON
fi
cmake --build "$build" --parallel 5 --target tessaront-icons
ASAN_OPTIONS=detect_leaks=0 "$build/tests/support/tessaront-icons" "$here/resources/icons/hicolor"
