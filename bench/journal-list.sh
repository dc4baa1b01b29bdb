#!/usr/bin/env bash
# The journal of 10,000 entries in 200 pages under Xvfb with the xcb platform, built optimised:
# the GUI thread's time per page (goal: under 5 ms), each frame while scrolling from top to
# bottom (goal: under 16 ms) and the resident memory the entries add (goal: under 40 MiB).
# Usage: bench/journal-list.sh   (BENCH_BUILD names the build folder, default build/bench)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build="${BENCH_BUILD:-$here/build/bench}"
jobs=${TESSARONT_BENCH_JOBS:-$(nproc)}
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESSARONT_BUILD_TESTS=OFF -DTESSARONT_BUILD_SCREENS=ON -DTESSARONT_BUILD_BENCH=ON >/dev/null
cmake --build "$build" --target journal_bench -j"$jobs" >/dev/null
QT_QPA_PLATFORM=xcb bash "$here/bench/xvfb.sh" 1280x1024x24 "$build/bench/journal_bench"
