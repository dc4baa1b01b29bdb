#!/usr/bin/env bash
# Sets up, builds and starts the application.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build="${TESSARONT_BUILD:-$here/build/app}"

bash "$here/scripts/setup.sh"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSARONT_BUILD_TESTS=OFF
cmake --build "$build" --parallel "$(nproc)"
exec "$build/bin/tessaront" "$@"
