#!/usr/bin/env bash
# The ODR check: builds the libraries, the tessaront executable and the benchmark programs (Release,
# no tests, no sanitizers; the benchmarks so that CI keeps them building) with link-time
# optimisation in a build folder of their own; the link fails when two types of one name differ
# (-Werror=odr, cmake/TessarontODRCheck.cmake).
# Usage: scripts/odr-check.sh [source folder [build folder]]; another source folder (the test's
# planted projects) finds the check's CMake module through TESSARONT_SOURCE_ROOT.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
source=$(cd "${1:-$here}" && pwd)
build="${2:-${TESSARONT_ODR_BUILD:-$here/build/odr}}"
jobs="${TESSARONT_JOBS:-$(nproc)}"

options=(-DCMAKE_BUILD_TYPE=Release -DTESSARONT_ODR_CHECK=ON -DTESSARONT_LTO_JOBS="$jobs")
if [ "$source" = "$here" ]; then
  options+=(-DTESSARONT_BUILD_TESTS=OFF -DTESSARONT_BUILD_BENCH=ON -DTESSARONT_SANITIZE=OFF -DTESSARONT_WERROR=ON)
else
  options+=(-DTESSARONT_SOURCE_ROOT="$here")
fi
cmake -S "$source" -B "$build" -G Ninja "${options[@]}"
cmake --build "$build" --parallel "$jobs"
