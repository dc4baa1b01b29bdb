# Sourced by the benchmark scripts that talk to a loopback https server: after
#   start_https_peer SERVER_SCRIPT
# the server (a node script that prints "ready <port>") listens with a throw-away self-signed
# certificate, $work holds cert.pem, key.pem and server.log, $port is its port, and the server and
# $work go when the script exits. Needs $source_dir and $node.
work=$(mktemp -d "${TMPDIR:-/tmp}/tessaront-bench.XXXXXX")
server_pid=
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

start_https_peer() {
  openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1 -subj "/CN=127.0.0.1" \
    -addext "subjectAltName=IP:127.0.0.1" -keyout "$work/key.pem" -out "$work/cert.pem" 2>/dev/null
  "$node" "$1" "$work/key.pem" "$work/cert.pem" >"$work/server.log" &
  server_pid=$!
  for _ in $(seq 1 100); do grep -q '^ready ' "$work/server.log" 2>/dev/null && break; sleep 0.1; done
  port=$(sed -n 's/^ready //p' "$work/server.log")
}
