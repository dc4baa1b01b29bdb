# shellcheck shell=bash
# What the benchmarks of the signed-in application share (bench/idle-main-view.sh,
# bench/whole-app.sh): the account service emulator, offline, and the fake cloud program on
# loopback, a user signed up with the emulator, and this computer paired with the fake cloud as
# the connect screen does it, both results in the keyring, so that the application starts signed
# in and connected. Source it after scripts/local-peers.sh, inside a network namespace with only
# loopback and a D-Bus session with a throw-away keyring.
#
# signed_in_peers WHO WORK FAKE_CLOUD NODE FIREBASE [fake cloud arguments...]
#   Starts the peers with their logs in WORK (emulator.log, cloud.log) and the sample project's
#   repository in WORK/harbor-books, and appends their process ids to the caller's array "pids",
#   which the caller's exit trap ends. Sets account_service (host:port of the emulator), cloud
#   (the fake cloud's URL), api_key and project (the emulator's). WHO names the caller in
#   messages.
#
# stop_pids
#   Ends the processes of the caller's array "pids" (TERM, up to 20 s for each to go, then KILL),
#   for the caller's exit trap.
stop_pids() {
  local pid
  for pid in "${pids[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do
    for _ in $(seq 200); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$pid" 2>/dev/null || true
  done
}

signed_in_peers() {
  local who=$1 work=$2 fake_cloud=$3 node=$4 firebase=$5
  shift 5
  project=demo-tessaront-bench
  api_key=fake-api-key
  local emulator_home="$work/emulator" attempt auth_port emulator_pid
  # A port found free can be taken by another program before the emulator binds it (the emulator
  # then gives up at once): such a start is tried again on new ports, and only the last one's
  # failure is told.
  for attempt in 1 2 3; do
    auth_port=$(free_port "$node")
    write_emulator_config "$emulator_home" "$node" "$auth_port"
    run_emulator "$emulator_home" "$node" "$firebase" "$project" >"$work/emulator.log" 2>&1 &
    emulator_pid=$!
    pids+=("$emulator_pid")
    if [ "$attempt" = 3 ]; then
      wait_for_line "$who" "$work/emulator.log" "All emulators ready" "$emulator_pid"
      break
    fi
    wait_for_line "$who" "$work/emulator.log" "All emulators ready" "$emulator_pid" 2>/dev/null && break
    kill "$emulator_pid" 2>/dev/null || true
    wait "$emulator_pid" 2>/dev/null || true
  done
  account_service="127.0.0.1:$auth_port"

  # The sample account names its project's repository.
  make_sample_repository "$work/harbor-books"
  "$fake_cloud" --account-service "$account_service" --api-key "$api_key" --sample-repository "$work/harbor-books" \
    "$@" </dev/null >"$work/cloud.log" 2>&1 &
  pids+=($!)
  wait_for_line "$who" "$work/cloud.log" "^http://127.0.0.1:"
  cloud=$(head -n 1 "$work/cloud.log")

  # The user, signed up; then this computer paired to that user's account, as the connect screen
  # does it: a code asked for with the user's token, exchanged for the runner's credentials.
  local email=bench@example.test signed_up id_token code paired
  signed_up=$(sign_up "$node" "$account_service" "$api_key" "$email" tessaront-bench)
  id_token=$(json_field "$node" "$signed_up" idToken)
  code=$(json_field "$node" "$(json_post "$node" "$cloud/v1/runner/pairing-codes" '{}' "$id_token")" code)
  paired=$(json_post "$node" "$cloud/v1/runner/pair" "{\"code\":\"$code\",\"machineName\":\"$(hostname)\",\"platform\":\"linux\"}")
  local schema=org.valdimor.tessaront.Secret
  printf '{"refreshToken":"%s","uid":"%s","email":"%s","providers":["password"]}' \
    "$(json_field "$node" "$signed_up" refreshToken)" "$(json_field "$node" "$signed_up" localId)" "$email" |
    secret-tool store --label="Tessaront account" xdg:schema $schema service org.valdimor.tessaront.account account "$project"
  printf '{"apiUrl":"%s","runnerId":"%s","token":"%s"}' "$cloud" "$(json_field "$node" "$paired" runnerId)" \
    "$(json_field "$node" "$paired" token)" |
    secret-tool store --label="Tessaront runner" xdg:schema $schema service org.valdimor.tessaront.runner account runner
}

# json_post NODE URL BODY [TOKEN]
# A JSON POST with node's fetch; prints the answer's body, fails on a status other than 2xx.
json_post() {
  "$1" -e '
    const [url, body, token] = process.argv.slice(1);
    const headers = {"Content-Type": "application/json"};
    if (token) headers.Authorization = `Bearer ${token}`;
    fetch(url, {method: "POST", headers, body}).then(async (answer) => {
      const text = await answer.text();
      if (!answer.ok) { console.error(url, answer.status, text); process.exit(1); }
      console.log(text);
    });' "${@:2}"
}

# json_field NODE JSON KEY
json_field() { "$1" -e 'console.log(JSON.parse(process.argv[1])[process.argv[2]])' "$2" "$3"; }
