#!/usr/bin/env bash
# The long fuzz run: 10 million executions of each target, all at once at low priority, with the
# figures of each (executions, time, executions per second). Extra arguments go to libFuzzer.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
exec nice -n 10 bash "$here/scripts/fuzz.sh" -runs=10000000 "$@"
