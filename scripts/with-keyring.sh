#!/usr/bin/env bash
# Runs a command with an unlocked, throw-away Secret Service keyring, so keyring tests and the
# local road use the real daemon and never the user's own keyring.
#
# By default the command runs inside a private D-Bus session of its own, which starts no service
# of the machine's (an installed notification daemon would otherwise answer there).
# With --beside-session the command stays on the session bus it was given, so the desktop's tray,
# notification server and screen reader reach it; only its keyring is private: the throw-away
# keyring serves on that same bus under a name of its own, and the command's libsecret is told
# that name (SECRET_SERVICE_BUS_NAME), so the desktop's own keyring (org.freedesktop.secrets) is
# never asked. Without a session bus, or where the keyring daemon cannot take a name of its own,
# it falls back to the private session, and says so.
# Usage: scripts/with-keyring.sh [--beside-session] COMMAND [ARGUMENT...]
set -euo pipefail
beside=no
if [ "${1:-}" = --beside-session ]; then
  beside=yes
  shift
fi
keyring_home=$(mktemp -d "${TMPDIR:-/tmp}/tessaront-keyring.XXXXXX")
keyring_pid=""
cleanup() {
  if [ -n "$keyring_pid" ]; then
    kill "$keyring_pid" 2>/dev/null || true
    wait "$keyring_pid" 2>/dev/null || true
  fi
  rm -rf "$keyring_home"
}
trap cleanup EXIT
# Not exec'd: this shell stays to stop the keyring and remove its folder, also after a signal.
trap 'exit 143' TERM
trap 'exit 130' INT
mkdir -p -m 0700 "$keyring_home/data" "$keyring_home/run"

status=0
if [ "$beside" = yes ] && [ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
  # A bus name of this run's own; the daemon's files and control socket stay in the private folder.
  name="org.valdimor.tessaront.LocalKeyring.p$$"
  printf '%s' "tessaront-local-keyring" |
    XDG_DATA_HOME="$keyring_home/data" XDG_RUNTIME_DIR="$keyring_home/run" GNOME_KEYRING_TEST_SERVICE="$name" \
      gnome-keyring-daemon --foreground --unlock --components=secrets >"$keyring_home/keyring.log" 2>&1 &
  keyring_pid=$!
  if gdbus wait --session --timeout 10 "$name" 2>/dev/null; then
    SECRET_SERVICE_BUS_NAME="$name" "$@" || status=$?
    exit "$status"
  fi
  kill "$keyring_pid" 2>/dev/null || true
  wait "$keyring_pid" 2>/dev/null || true
  keyring_pid=""
  echo "with-keyring.sh: the keyring could not take a bus name of its own on the session bus; running in a" \
       "private session instead (the desktop's tray, notifications and screen reader do not reach it there)" >&2
fi

inner='
  printf "%s" "tessaront-test-keyring" | gnome-keyring-daemon --unlock --components=secrets >/dev/null
  status=0
  "$@" || status=$?
  exit $status
'
# The private session's bus starts no service of the machine's; the accessibility bus is the one
# it may start, as a desktop's session does.
cat >"$keyring_home/bus.conf" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <keep_umask/>
  <listen>unix:dir=$keyring_home/run</listen>
  <auth>EXTERNAL</auth>
  <servicedir>$keyring_home/services</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
EOF
mkdir -p "$keyring_home/services"
if [ -x /usr/libexec/at-spi-bus-launcher ]; then
  printf '[D-BUS Service]\nName=org.a11y.Bus\nExec=/usr/libexec/at-spi-bus-launcher\n' >"$keyring_home/services/org.a11y.Bus.service"
fi
XDG_DATA_HOME="$keyring_home/data" XDG_RUNTIME_DIR="$keyring_home/run" \
  dbus-run-session --config-file="$keyring_home/bus.conf" -- bash -c "$inner" with-keyring "$@" || status=$?
exit "$status"
