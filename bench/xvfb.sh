#!/usr/bin/env bash
# An X server on a free display for the benchmarks, so two runs never collide.
# Sourced: start_xvfb SCREEN DIR starts Xvfb with that screen (as 1280x1024x24), sets $display and
# $xvfb_pid once the server takes clients (Xvfb writes the display's number on descriptor 3 then,
# into DIR/display); the caller's exit trap ends it.
# Run: bench/xvfb.sh SCREEN COMMAND... runs COMMAND with DISPLAY set to such a server, ends the
# server after and exits with COMMAND's status.
# The display's number is drawn at random from 100 to 999, among those with no socket in
# /tmp/.X11-unix: with -displayfd alone, a server in a network namespace of its own always takes
# :0 (it finds a free number by binding its sockets, and there it is always free), as every other
# such server on the machine does, and they then share the keymap file the server compiles at each
# start and reset (/var/lib/xkb/server-0.xkm): one server's keymap fails, and it ends, or takes no
# clients for a while. A start that fails anyway is tried again on another number. Its output is in
# DIR/xvfb.log.
start_xvfb() {
  local screen=$1 dir=$2 attempt number
  for attempt in 1 2 3; do
    number=$((100 + RANDOM % 900))
    [ -e "/tmp/.X11-unix/X$number" ] && continue
    : >"$dir/display"
    Xvfb ":$number" -displayfd 3 -screen 0 "$screen" -nolisten tcp 3>"$dir/display" >"$dir/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 200); do { [ -s "$dir/display" ] || ! kill -0 "$xvfb_pid" 2>/dev/null; } && break; sleep 0.05; done
    if [ -s "$dir/display" ]; then
      display=":$(cat "$dir/display")"
      return 0
    fi
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  done
  echo "bench/xvfb.sh: Xvfb did not start (its output: $dir/xvfb.log)" >&2
  return 1
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  set -euo pipefail
  [ $# -ge 2 ] || { echo "usage: bench/xvfb.sh SCREEN COMMAND..." >&2; exit 2; }
  screen=$1; shift
  xvfb_dir=$(mktemp -d "${TMPDIR:-/tmp}/tessaront-xvfb.XXXXXX")
  xvfb_pid=
  trap '[ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null; rm -rf "$xvfb_dir"' EXIT
  start_xvfb "$screen" "$xvfb_dir"
  status=0
  DISPLAY=$display "$@" || status=$?
  exit "$status"
fi
