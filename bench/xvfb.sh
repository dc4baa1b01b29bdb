#!/usr/bin/env bash
# An X server on a free display for the benchmarks, so two runs never collide.
# Sourced: start_xvfb SCREEN DIR starts Xvfb with that screen (as 1280x1024x24), sets $display and
# $xvfb_pid once the server takes clients (Xvfb writes the display's number on descriptor 3 then,
# into DIR/display); the caller's exit trap ends it.
# Run: bench/xvfb.sh SCREEN COMMAND... runs COMMAND with DISPLAY set to such a server, ends the
# server after and exits with COMMAND's status.
start_xvfb() {
  local screen=$1 dir=$2
  Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 3>"$dir/display" >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 200); do [ -s "$dir/display" ] && break; sleep 0.05; done
  [ -s "$dir/display" ] || { echo "bench/xvfb.sh: Xvfb did not start" >&2; return 1; }
  display=":$(cat "$dir/display")"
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
