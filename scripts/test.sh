#!/usr/bin/env bash
# Sets up, builds (with AddressSanitizer and UndefinedBehaviorSanitizer) and runs every test.
# Extra arguments go to ctest, e.g. scripts/test.sh -L contracts
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build="${TESSARONT_TEST_BUILD:-$here/build/test}"

bash "$here/scripts/setup.sh"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DTESSARONT_SANITIZE=ON -DTESSARONT_WERROR=ON -DTESSARONT_BUILD_TESTS=ON
cmake --build "$build" --parallel "$(nproc)"

exec bash "$here/scripts/with-keyring.sh" \
  ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)" "$@"
