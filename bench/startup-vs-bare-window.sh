#!/usr/bin/env bash
# Start-up and idle of the application under Xvfb, side by side with a bare Qt Widgets window:
# the time from exec until the window is mapped (median of runs), then, with the main window
# shown and no jobs, the application's resident memory and its CPU time over an idle minute.
# Usage: bench/startup-vs-bare-window.sh [runs] [idle seconds]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-9}
idle=${2:-60}
build="${BENCH_BUILD:-$here/build/bench}"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESSARONT_BUILD_TESTS=OFF -DTESSARONT_BUILD_BENCH=ON >/dev/null
cmake --build "$build" --target tessaront bare_window >/dev/null

work=$(mktemp -d)
display=:97
Xvfb $display -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -rf "$work"' EXIT
export DISPLAY=$display HOME=$work/home TMPDIR=$work XDG_CONFIG_HOME=$work/config XDG_STATE_HOME=$work/state
mkdir -p "$HOME"
for _ in $(seq 100); do xwininfo -root >/dev/null 2>&1 && break; sleep 0.05; done

# Milliseconds from exec until a mapped window with that title exists; the process stays running.
mapped_after() {
  local title=$1; shift
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null 2>&1 &
  echo $! >"$work/pid"
  until xwininfo -root -tree 2>/dev/null | grep -q "\"$title\""; do sleep 0.002; done
  end=$(date +%s%N)
  echo $(( (end - start) / 1000000 ))
}
# Ends the program started last and waits until it is gone.
stop_it() {
  local pid
  pid=$(cat "$work/pid")
  kill -TERM "$pid"
  while kill -0 "$pid" 2>/dev/null; do sleep 0.01; done
}
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

ours=(); bare=()
for _ in $(seq "$runs"); do
  bare+=("$(mapped_after BareWindow "$build/bench/bare_window")"); stop_it
  ours+=("$(mapped_after Tessaront "$build/bin/tessaront")"); stop_it
done
bare_ms=$(printf '%s\n' "${bare[@]}" | median)
ours_ms=$(printf '%s\n' "${ours[@]}" | median)
echo "start-up, median of $runs: tessaront ${ours_ms} ms, bare window ${bare_ms} ms, ratio $(awk "BEGIN {printf \"%.2f\", $ours_ms / $bare_ms}")"

mapped_after Tessaront "$build/bin/tessaront" >/dev/null
pid=$(cat "$work/pid")
sleep 2
ticks=$(getconf CLK_TCK)
cpu() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
before=$(cpu)
sleep "$idle"
after=$(cpu)
rss=$(awk '/VmRSS/ {print $2}' "/proc/$pid/status")
stop_it
echo "idle ${idle} s: CPU $(awk "BEGIN {printf \"%.3f\", ($after - $before) / $ticks}") s, resident memory $((rss / 1024)) MiB"
