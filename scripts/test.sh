#!/usr/bin/env bash
# Sets up, builds (with AddressSanitizer and UndefinedBehaviorSanitizer) and runs every test.
# Extra arguments go to ctest, e.g. scripts/test.sh -L contracts; with --build alone it sets up and
# builds only. TESSARONT_JOBS caps the build's jobs (all cores by default); TESSARONT_SET_UP=1 says
# scripts/setup.sh has run already (.ci/run runs it once for every build).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build="${TESSARONT_TEST_BUILD:-$here/build/test}"

[ "${TESSARONT_SET_UP:-}" = 1 ] || bash "$here/scripts/setup.sh"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DTESSARONT_SANITIZE=ON -DTESSARONT_WERROR=ON -DTESSARONT_BUILD_TESTS=ON
cmake --build "$build" --parallel "${TESSARONT_JOBS:-$(nproc)}"
[ "${1:-}" != --build ] || exit 0

run_tests() {
  bash "$here/scripts/with-keyring.sh" ctest --test-dir "$build" --output-on-failure "$@"
}
if [ $# -gt 0 ]; then
  run_tests --parallel "$(nproc)" "$@"
  exit
fi
# The runs of the real application under Xvfb (tests/Tessaront/desktop) come last, a few at a
# time: on a machine loaded by every other test at once, their waits for the desktop session and
# the peers can run out.
desktop='^Tessaront/desktop$'
status=0
run_tests --parallel "$(nproc)" -LE "$desktop" || status=$?
run_tests --parallel 3 -L "$desktop" || status=$?
exit "$status"
