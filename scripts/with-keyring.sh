#!/usr/bin/env bash
# Runs a command inside a private D-Bus session with an unlocked, throw-away Secret Service
# keyring, so keyring tests use the real daemon and never the user's own keyring.
set -euo pipefail
keyring_home=$(mktemp -d "${TMPDIR:-/tmp}/tessaront-keyring.XXXXXX")
trap 'rm -rf "$keyring_home"' EXIT
export XDG_DATA_HOME="$keyring_home/data" XDG_RUNTIME_DIR="$keyring_home/run"
mkdir -p -m 0700 "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"

inner='
  printf "%s" "tessaront-test-keyring" | gnome-keyring-daemon --unlock --components=secrets >/dev/null
  status=0
  "$@" || status=$?
  exit $status
'
# Not exec: the trap above must still run to remove the keyring's folder.
status=0
dbus-run-session -- bash -c "$inner" with-keyring "$@" || status=$?
exit $status
