#!/usr/bin/env bash
# Installs every Debian package and npm test peer that the build, the tests and the
# application need. Safe to run again: it installs only what is missing.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)

packages=(
  build-essential cmake ninja-build pkg-config git ca-certificates
  libcurl4-openssl-dev libssl-dev libyaml-dev libsimdjson-dev nlohmann-json3-dev libfmt-dev
  libicu-dev libsecret-1-dev libhowardhinnant-date-dev tzdata
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  qt6-base-dev qt6-base-dev-tools libgl-dev
  dbus dbus-x11 gnome-keyring libsecret-tools
  iproute2 util-linux procps psmisc
)
# Node.js with npm runs the test peers; a machine that already has it keeps its own.
command -v npm >/dev/null 2>&1 || packages+=(nodejs npm)

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -q
  "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# Real peers of the tests (MCP servers, canonical JSON, the agent tools), pinned by the lock file.
if [ -f "$here/tests/package.json" ]; then
  stamp="$here/tests/node_modules/.tessaront-installed"
  if [ ! -f "$stamp" ] || [ "$here/tests/package-lock.json" -nt "$stamp" ]; then
    (cd "$here/tests" && npm ci --no-audit --no-fund --loglevel=error)
    touch "$stamp"
  fi
fi
