#!/usr/bin/env bash
# Start-up and idle of the application under Xvfb, side by side with a bare Qt Widgets window:
# the time from exec until the window is mapped (median of runs, the two taking turns), then,
# with the sign-in screen shown, the application's resident memory and its CPU time over an idle
# minute (bench/idle-main-view.sh measures the main view). In the keyring session it also starts
# with a session kept from an earlier run (the keyring item a sign-in leaves) and measures the time
# until the main view is up: the window maps before the kept session is read, so the mark is the
# main view's first request, which a loopback listener standing in for the cloud and the account
# service receives (the bare window has no main view: that ratio is against its mapped window).
# CPU time is read in nanoseconds from each thread's schedstat (bench/thread-cpu.sh).
# The X server takes a free display (-displayfd), so two runs never collide; the build takes its
# jobs from TESSARONT_BENCH_JOBS (default: all cores).
#
# Both run on the same X server, with the same Qt and platform plugin (xcb), from the same Release
# build, twice over: without a session bus (what the application then starts, it starts for
# both), and as on a desktop, in a D-Bus session of their own with an unlocked throw-away keyring,
# where the idle figures are taken. The
# application runs from a private copy whose account service settings name an emulator on a
# loopback port where nothing listens, so sign-in counts as set up and the kept session is looked
# for in the keyring, as in an installed build; it sends no request before a user signs in.
# Usage: bench/startup-vs-bare-window.sh [runs] [idle seconds]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
source "$here/scripts/local-peers.sh"
source "$here/bench/xvfb.sh"
source "$here/bench/thread-cpu.sh"
runs=${1:-15}
idle=${2:-60}
build="${BENCH_BUILD:-$here/build/bench}"

if [ -z "${TESSARONT_BENCH_SESSION:-}" ]; then
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESSARONT_BUILD_TESTS=OFF -DTESSARONT_BUILD_SCREENS=ON -DTESSARONT_BUILD_BENCH=ON >/dev/null
  cmake --build "$build" --target tessaront bare_window -j"${TESSARONT_BENCH_JOBS:-$(nproc)}" >/dev/null
  TESSARONT_BENCH_SESSION="no session bus" env -u DBUS_SESSION_BUS_ADDRESS bash "$0" "$runs" 0
  TESSARONT_BENCH_SESSION="D-Bus session with a keyring" exec bash "$here/scripts/with-keyring.sh" bash "$0" "$runs" "$idle"
fi
echo "$TESSARONT_BENCH_SESSION (load $(cut -d' ' -f1-3 /proc/loadavg)):"

work=$(mktemp -d "${TMPDIR:-/tmp}/tessaront-bench.XXXXXX")
xvfb_pid=
listener=
trap 'kill $xvfb_pid $listener 2>/dev/null || true; rm -rf "$work"' EXIT
start_xvfb 1920x1080x24 "$work"
app="$work/app"
copy_app "$here" "$build/bin/tessaront" "$app" "" bench-key demo-tessaront-bench 127.0.0.1:9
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
# Ends the program started last and waits until it is gone (a zombie of this shell's counts as
# gone, and is reaped).
stop_it() {
  local pid
  pid=$(cat "$work/pid")
  kill -TERM "$pid"
  while [ -e "/proc/$pid" ] && ! grep -q '^State:.*Z' "/proc/$pid/status" 2>/dev/null; do sleep 0.01; done
  wait "$pid" 2>/dev/null || true
}
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

# One start of each first, so that neither pays for a cold file cache.
mapped_after BareWindow "$build/bench/bare_window" >/dev/null; stop_it
mapped_after Tessaront "$app/bin/tessaront" >/dev/null; stop_it
ours=(); bare=()
for _ in $(seq "$runs"); do
  bare+=("$(mapped_after BareWindow "$build/bench/bare_window")"); stop_it
  ours+=("$(mapped_after Tessaront "$app/bin/tessaront")"); stop_it
done
bare_ms=$(printf '%s\n' "${bare[@]}" | median)
ours_ms=$(printf '%s\n' "${ours[@]}" | median)
echo "  tessaront runs (ms):   ${ours[*]}"
echo "  bare window runs (ms): ${bare[*]}"
echo "  start-up, median of $runs: tessaront ${ours_ms} ms, bare window ${bare_ms} ms, ratio $(awk "BEGIN {printf \"%.2f\", $ours_ms / $bare_ms}") (goal <= 2)"

[ "$idle" -gt 0 ] || exit 0
mapped_after Tessaront "$app/bin/tessaront" >/dev/null
pid=$(cat "$work/pid")
sleep 2
thread_cpu "$pid" >"$work/cpu.before"
sleep "$idle"
thread_cpu "$pid" >"$work/cpu.after"
rss=$(awk '/VmRSS/ {print $2}' "/proc/$pid/status")
stop_it
spent=$(thread_cpu_between "$work/cpu.before" "$work/cpu.after")
echo "  sign-in screen, idle ${idle} s: CPU $(awk "BEGIN {printf \"%.6f\", $spent / 1e9}") s, resident memory $((rss / 1024)) MiB"

# With a session kept from an earlier run: the time from exec until the main view's first request
# (its loads start once the kept session has been read and the main view shown). The cloud and the
# account service of this copy are one loopback listener that notes when each request arrives and
# answers 503.
cat >"$work/listener.py" <<'PY'
import http.server, sys, time
marks = sys.argv[1]
class Mark(http.server.BaseHTTPRequestHandler):
    def answer(self):
        with open(marks, "a") as f:
            f.write(f"{time.time_ns()}\n")
        self.send_response(503)
        self.send_header("Content-Length", "0")
        self.end_headers()
    do_GET = do_POST = answer
    def log_message(self, *args):
        pass
server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Mark)
print(server.server_address[1], flush=True)
server.serve_forever()
PY
python3 "$work/listener.py" "$work/marks" >"$work/port" &
listener=$!
for _ in $(seq 200); do [ -s "$work/port" ] && break; sleep 0.02; done
port=$(cat "$work/port")
kept="$work/kept"
copy_app "$here" "$build/bin/tessaront" "$kept" "http://127.0.0.1:$port" bench-key demo-tessaront-bench "127.0.0.1:$port"
printf '{"refreshToken":"kept","uid":"user-1","email":"bench@example.test","providers":["password"]}' |
  secret-tool store --label="Tessaront account" xdg:schema org.valdimor.tessaront.Secret \
    service org.valdimor.tessaront.account account demo-tessaront-bench
# Milliseconds from exec until the first request; the process stays running.
main_view_after() {
  local start deadline=$((SECONDS + 20))
  : >"$work/marks"
  start=$(date +%s%N)
  "$kept/bin/tessaront" >/dev/null 2>&1 &
  echo $! >"$work/pid"
  until [ -s "$work/marks" ]; do
    [ $SECONDS -lt $deadline ] || { echo "none"; return; }
    sleep 0.002
  done
  echo $(( ($(head -n 1 "$work/marks") - start) / 1000000 ))
}
main_view_after >/dev/null; stop_it
main=(); bare=()
for _ in $(seq "$runs"); do
  bare+=("$(mapped_after BareWindow "$build/bench/bare_window")"); stop_it
  main+=("$(main_view_after)"); stop_it
done
bare_ms=$(printf '%s\n' "${bare[@]}" | median)
main_ms=$(printf '%s\n' "${main[@]}" | median)
echo "  kept session, tessaront to the main view's first request (ms): ${main[*]}"
echo "  bare window runs (ms): ${bare[*]}"
echo "  start-up to the main view, median of $runs: tessaront ${main_ms} ms, bare window mapped ${bare_ms} ms, ratio $(awk "BEGIN {printf \"%.2f\", $main_ms / $bare_ms}")"
