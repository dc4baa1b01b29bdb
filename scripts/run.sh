#!/usr/bin/env bash
# Sets up what the application needs (no test tools or peers), builds it and starts it.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build="${TESSARONT_BUILD:-$here/build/app}"

bash "$here/scripts/setup.sh" --app
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSARONT_BUILD_TESTS=OFF
cmake --build "$build" --parallel "$(nproc)"
exec "$build/bin/tessaront" "$@"
