#!/usr/bin/env bash
# The project page with 20 roles and 20 connections of 300 tools each, under Xvfb with the xcb
# platform, built optimised: the first frame after the project arrives (goal: under 50 ms), each
# tab switch (goal: under 16 ms) and the resident memory the page adds (goal: under 30 MiB).
# Usage: bench/project-page.sh   (BENCH_BUILD names the build folder, default build/bench)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build="${BENCH_BUILD:-$here/build/bench}"
jobs=${TESSARONT_BENCH_JOBS:-$(nproc)}
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESSARONT_BUILD_TESTS=OFF -DTESSARONT_BUILD_SCREENS=ON -DTESSARONT_BUILD_BENCH=ON >/dev/null
cmake --build "$build" --target project_page_bench -j"$jobs" >/dev/null
QT_QPA_PLATFORM=xcb bash "$here/bench/xvfb.sh" 1280x1024x24 "$build/bench/project_page_bench"
