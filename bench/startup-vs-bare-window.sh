#!/usr/bin/env bash
# Start-up and idle of the application under Xvfb, side by side with a bare Qt Widgets window:
# the time from exec until the window shows its first screen (the sign-in screen, painted after
# the keyring said there is no kept session; the bare window's first frame), median of runs, the
# two taking turns; then, with the sign-in screen shown, the application's resident memory and its CPU time over an
# idle minute (bench/idle-main-view.sh measures the main view). In the keyring session it also
# starts with a session kept from an earlier run (the keyring item a sign-in leaves) and measures
# the time until the main view is painted: the end of the stretch that put the first window's worth
# on screen after the main view was built (the window's second page: its first is its background,
# until the keyring answers), the main view's own first frame. Loopback listeners stand in for the account service,
# which renews the kept session's token, and for the cloud, which answers 503 (the bare window has
# no main view: that ratio is against its first frame). Frames and requests are told by the GUI
# probe (bench/GuiProbe.c) loaded into both programs, exec by a monotonic reading just before it.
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
# Usage: bench/startup-vs-bare-window.sh [runs] [idle seconds]  (0 idle seconds: no idle minute)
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
  cmake --build "$build" --target tessaront bare_window tessaront-gui-probe -j"${TESSARONT_BENCH_JOBS:-$(nproc)}" >/dev/null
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

# Runs a program with the probe, writing the monotonic time just before its exec to $work/start;
# it runs in the background, its process id in $work/pid.
probe="$build/bench/tessaront-gui-probe.so"
launch() {
  : >"$work/probe"
  LD_PRELOAD="$probe" TESSARONT_PROBE="$work/probe" python3 -c '
import os, sys, time
with open(sys.argv[1], "w") as f:
    f.write(str(time.monotonic_ns()))
os.execv(sys.argv[2], sys.argv[2:])' "$work/start" "$@" >/dev/null 2>&1 &
  echo $! >"$work/pid"
}
# Milliseconds from exec until the window shows what the program shows first: the end of the
# first stretch of the GUI thread that put a window's worth on screen (a quarter of 1280 by 800 at
# least) after the probe's NTH line matching PATTERN, counting only what it put there after that
# line; with no PATTERN, of the last such stretch within a second of the first (the application
# paints its background while it reads the keyring, then the sign-in screen). "none" after 20 s;
# the process stays running.
painted_after() {
  local pattern=$1 nth=$2 deadline=$((SECONDS + 20)) frame
  shift 2
  launch "$@"
  while [ $SECONDS -lt $deadline ]; do
    frame=$(painted "$pattern" "$nth")
    if [ -n "$frame" ]; then
      if [ -z "$pattern" ]; then sleep 1; frame=$(painted ""); fi
      echo $(( (frame - $(cat "$work/start")) / 1000000 ))
      return
    fi
    sleep 0.005
  done
  echo none
}
painted() {
  awk -v pattern="$1" -v nth="${2:-1}" '
    pattern == "" {seen = 1}
    pattern != "" && !seen && $0 ~ pattern && ++matched >= nth {seen = 1; next}
    seen && pattern != "" && $1 == "frame" {pixels += $3}
    seen && pattern != "" && $1 == "busy" {if (pixels >= 1280 * 800 / 4) {print $3; exit}; pixels = 0}
    seen && pattern == "" && $1 == "busy" && $4 > 0 && $5 >= 1280 * 800 / 4 {
      if (first == "") first = $3
      if ($3 - first <= 1000000000) last = $3
    }
    END {if (last != "") print last}' "$work/probe"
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
painted_after "" 1 "$build/bench/bare_window" >/dev/null; stop_it
painted_after "" 1 "$app/bin/tessaront" >/dev/null; stop_it
ours=(); bare=()
for _ in $(seq "$runs"); do
  bare+=("$(painted_after "" 1 "$build/bench/bare_window")"); stop_it
  ours+=("$(painted_after "" 1 "$app/bin/tessaront")"); stop_it
done
bare_ms=$(printf '%s\n' "${bare[@]}" | median)
ours_ms=$(printf '%s\n' "${ours[@]}" | median)
echo "  tessaront runs (ms):   ${ours[*]}"
echo "  bare window runs (ms): ${bare[*]}"
echo "  start-up to the first screen, median of $runs: tessaront ${ours_ms} ms, bare window ${bare_ms} ms, ratio $(awk "BEGIN {printf \"%.2f\", $ours_ms / $bare_ms}") (goal <= 2)"

# The kept session lies in the keyring, which needs the session bus.
[ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] || exit 0
if [ "$idle" -gt 0 ]; then
  painted_after "" 1 "$app/bin/tessaront" >/dev/null
  pid=$(cat "$work/pid")
  sleep 2
  thread_cpu "$pid" >"$work/cpu.before"
  sleep "$idle"
  thread_cpu "$pid" >"$work/cpu.after"
  rss=$(awk '/VmRSS/ {print $2}' "/proc/$pid/status")
  stop_it
  spent=$(thread_cpu_between "$work/cpu.before" "$work/cpu.after")
  echo "  sign-in screen, idle ${idle} s: CPU $(awk "BEGIN {printf \"%.6f\", $spent / 1e9}") s, resident memory $((rss / 1024)) MiB"
fi

# With a session kept from an earlier run: the time from exec until the main view is painted. The
# account service renews the kept session's token; the cloud answers 503 to everything. Each
# listener prints its port on a line of its own.
cat >"$work/listener.py" <<'PY'
import http.server, json, sys, threading
class Account(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        self.rfile.read(int(self.headers.get("Content-Length", 0)))
        if "securetoken" in self.path:
            body = json.dumps({"id_token": "bench-id-token", "refresh_token": "kept", "expires_in": "3600",
                               "user_id": "user-1"}).encode()
            self.send_response(200)
            self.send_header("Content-Type", "application/json")
        else:
            body = b""
            self.send_response(503)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)
    def log_message(self, *args):
        pass
class Cloud(http.server.BaseHTTPRequestHandler):
    def answer(self):
        self.send_response(503)
        self.send_header("Content-Length", "0")
        self.end_headers()
    do_GET = do_POST = do_PUT = answer
    def log_message(self, *args):
        pass
servers = [http.server.ThreadingHTTPServer(("127.0.0.1", 0), kind) for kind in (Account, Cloud)]
for server in servers:
    print(server.server_address[1], flush=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
threading.Event().wait()
PY
python3 "$work/listener.py" >"$work/ports" &
listener=$!
for _ in $(seq 200); do [ "$(wc -l <"$work/ports")" -ge 2 ] && break; sleep 0.02; done
account_port=$(sed -n 1p "$work/ports")
cloud_port=$(sed -n 2p "$work/ports")
kept="$work/kept"
copy_app "$here" "$build/bin/tessaront" "$kept" "http://127.0.0.1:$cloud_port" bench-key demo-tessaront-bench \
  "127.0.0.1:$account_port"
printf '{"refreshToken":"kept","uid":"user-1","email":"bench@example.test","providers":["password"]}' |
  secret-tool store --label="Tessaront account" xdg:schema org.valdimor.tessaront.Secret \
    service org.valdimor.tessaront.account account demo-tessaront-bench
painted_after "^page " 2 "$kept/bin/tessaront" >/dev/null; stop_it
main=(); bare=()
for _ in $(seq "$runs"); do
  bare+=("$(painted_after "" 1 "$build/bench/bare_window")"); stop_it
  main+=("$(painted_after "^page " 2 "$kept/bin/tessaront")"); stop_it
done
bare_ms=$(printf '%s\n' "${bare[@]}" | median)
main_ms=$(printf '%s\n' "${main[@]}" | median)
echo "  kept session, tessaront to the painted main view (ms): ${main[*]}"
echo "  bare window runs (ms): ${bare[*]}"
echo "  start-up to the painted main view, median of $runs: tessaront ${main_ms} ms, bare window's first frame ${bare_ms} ms, ratio $(awk "BEGIN {printf \"%.2f\", $main_ms / $bare_ms}") (goal <= 2)"
