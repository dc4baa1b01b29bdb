#!/usr/bin/env bash
# The inbox of 2,000 escalations under Xvfb with the xcb platform, built optimised: loading the
# answer into the model and showing the list (goal: under 100 ms), each frame while scrolling it
# (goal: under 16 ms) and the resident memory with it (goal: under 100 MiB).
# Usage: bench/inbox-list.sh   (BENCH_BUILD names the build folder, default build/bench)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build="${BENCH_BUILD:-$here/build/bench}"
jobs=${TESSARONT_BENCH_JOBS:-$(nproc)}
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESSARONT_BUILD_TESTS=OFF -DTESSARONT_BUILD_SCREENS=ON -DTESSARONT_BUILD_BENCH=ON >/dev/null
cmake --build "$build" --target inbox_bench -j"$jobs" >/dev/null
QT_QPA_PLATFORM=xcb bash "$here/bench/xvfb.sh" 1280x1024x24 "$build/bench/inbox_bench"
