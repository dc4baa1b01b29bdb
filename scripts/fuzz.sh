#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) in a
# build folder of their own and runs them all at once from the seed corpus in tests/fuzz/corpus,
# 30 seconds each unless libFuzzer options are given instead (scripts/fuzz-long.sh gives -runs).
# TESSARONT_JOBS caps the build's jobs (all cores by default).
# Prints each target's executions, time and executions per second. Fails when a target crashes,
# hangs, leaks, trips a sanitizer or breaks its property; the input that did it is kept in the
# build folder and shown. What a run adds to the corpus goes to a temporary folder, never into
# the tree.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build="${TESSARONT_FUZZ_BUILD:-$here/build/fuzz}"
limits=("$@")
[ ${#limits[@]} -gt 0 ] || limits=(-max_total_time=30)

# scripts/setup.sh installs clang and libFuzzer (.ci/run has run it).
if ! command -v clang++ >/dev/null 2>&1; then
  echo "clang++ is missing: run scripts/setup.sh first." >&2
  exit 1
fi
# -O1 without NDEBUG: the assertions stay on while fuzzing.
CC=clang CXX=clang++ cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" \
  -DTESSARONT_BUILD_FUZZ=ON -DTESSARONT_BUILD_TESTS=OFF -DTESSARONT_BUILD_SCREENS=OFF -DTESSARONT_WERROR=ON
cmake --build "$build" --parallel "${TESSARONT_JOBS:-$(nproc)}"
# The targets are listed once, in tests/fuzz/CMakeLists.txt, which writes their names here.
read -r -a targets < "$build/fuzz/targets.txt"

work=$(mktemp -d "${TMPDIR:-/tmp}/tessaront-fuzz.XXXXXX")
trap 'rm -rf "$work"' EXIT
artifacts="$build/fuzz-artifacts"
mkdir -p "$artifacts"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
if [ -z "${ASAN_SYMBOLIZER_PATH:-}" ] && command -v llvm-symbolizer >/dev/null 2>&1; then
  export ASAN_SYMBOLIZER_PATH=$(command -v llvm-symbolizer)
fi

for target in "${targets[@]}"; do
  mkdir "$work/$target"
  (
    started=$(date +%s%N)
    set +e
    # The first folder receives what the run finds; the seeds are only read.
    "$build/fuzz/fuzz_$target" "${limits[@]}" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -dict="$here/tests/fuzz/json.dict" -artifact_prefix="$artifacts/$target-" \
      "$work/$target" "$here/tests/fuzz/corpus/$target" >"$work/$target.log" 2>&1
    echo $? >"$work/$target.rc"
    echo $(( ($(date +%s%N) - started) / 1000000 )) >"$work/$target.ms"
  ) &
done
wait

failed=()
printf '%-15s %12s %9s %9s\n' target executions seconds exec/s
for target in "${targets[@]}"; do
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$target.log" | tail -n1)
  ms=$(cat "$work/$target.ms")
  runs=${runs:-0}
  printf '%-15s %12s %9s %9s\n' "$target" "$runs" "$(awk -v m="$ms" 'BEGIN { printf "%.1f", m / 1000 }')" \
    "$(awk -v r="$runs" -v m="$ms" 'BEGIN { printf "%.0f", (m > 0 ? r * 1000 / m : 0) }')"
  [ "$(cat "$work/$target.rc")" -eq 0 ] || failed+=("$target")
done

for target in "${failed[@]}"; do
  echo
  echo "== fuzz_$target failed (exit $(cat "$work/$target.rc")); the end of its log:"
  tail -n 60 "$work/$target.log"
  for input in "$artifacts/$target-"*; do
    [ -f "$input" ] || continue
    echo "-- $input, first bytes:"
    od -A d -c "$input" | head -n 20
  done
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "Fuzzing found faults in: ${failed[*]}"
  exit 1
fi
echo "Fuzzing: no target found a fault."
