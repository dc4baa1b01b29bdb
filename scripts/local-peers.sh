# shellcheck shell=bash
# Pieces shared by the scripts that run the application against local peers (scripts/run.sh's
# local road and the benchmarks under bench/): the account service emulator, offline, a user signed
# up with it, the sample project's repository, a private copy of the application whose resources
# name the peers, and what that copy takes over from the user (the agent tools and their sign-in).
# Source it; it only defines functions. Programs are passed in (the pinned node, the firebase CLI),
# so nothing here depends on what the sourcing script named its variables.

# free_port NODE
# Prints a loopback port that is free now: the kernel picks it for a listener on port 0, which is
# closed again at once. node rather than another tool, since every caller has it already.
free_port() {
  "$1" -e 'const s=require("net").createServer();s.listen(0,"127.0.0.1",()=>{console.log(s.address().port);s.close()})'
}

# wait_for_line WHO FILE PATTERN [PID]
# Waits (at most 90 s) until FILE holds a line matching PATTERN; with PID, gives up as soon as that
# process ends, so a peer that failed to start is reported at once. On failure it prints, under the
# name WHO, what the peer wrote, and returns 1.
wait_for_line() {
  local who=$1 file=$2 pattern=$3 pid=${4:-}
  for _ in $(seq 1 900); do
    grep -q -- "$pattern" "$file" 2>/dev/null && return 0
    if [ -n "$pid" ]; then kill -0 "$pid" 2>/dev/null || break; fi
    sleep 0.1
  done
  echo "$who: no \"$pattern\" from $(basename "$file" .log); its output:" >&2
  cat "$file" >&2 || true
  return 1
}

# write_emulator_config HOME NODE AUTH_PORT
# Writes the emulator's settings into its own HOME: auth on AUTH_PORT, hub and logging each on a
# free loopback port, no emulator UI, and no usage statistics (the firebase CLI would otherwise ask,
# or report them). It runs in the calling shell, so a failure stops a script under set -e.
write_emulator_config() {
  local home=$1 node=$2 auth_port=$3
  mkdir -p "$home/config/configstore"
  printf '{"usage":false}\n' >"$home/config/configstore/firebase-tools.json"
  cat >"$home/firebase.json" <<EOF
{"emulators":{"auth":{"host":"127.0.0.1","port":$auth_port},
 "hub":{"host":"127.0.0.1","port":$(free_port "$node")},"logging":{"host":"127.0.0.1","port":$(free_port "$node")},
 "ui":{"enabled":false}}}
EOF
}

# run_emulator [--own-group] [--guard SCRIPT] HOME NODE FIREBASE PROJECT
# Becomes the account service emulator (auth only) with the settings write_emulator_config put in
# HOME: it replaces the shell it runs in, so start it with & and redirect its output. Offline: a
# demo PROJECT needs no project lookup, CI=true and NO_UPDATE_NOTIFIER=1 keep the CLI from asking
# or checking for updates, and a clean environment keeps the user's own settings out.
# --own-group starts it in a process group of its own (setsid), to be stopped as a whole;
# --guard runs it under a node SCRIPT that ends it when its standard input closes.
run_emulator() {
  local launcher=() guard=()
  while [ $# -gt 0 ]; do
    case $1 in
      --own-group) launcher=(setsid); shift ;;
      --guard) guard=("$2"); shift 2 ;;
      *) break ;;
    esac
  done
  local home=$1 node=$2 firebase=$3 project=$4
  cd "$home" && exec "${launcher[@]}" env -i PATH="$(dirname "$node"):/usr/bin:/bin" HOME="$home" \
    XDG_CONFIG_HOME="$home/config" CI=true NO_UPDATE_NOTIFIER=1 \
    "$node" "${guard[@]}" "$firebase" emulators:start --only auth --project "$project" --config "$home/firebase.json"
}

# sign_up NODE ACCOUNT_SERVICE API_KEY EMAIL PASSWORD [DISPLAY_NAME]
# Signs a user up with the emulator at ACCOUNT_SERVICE (host:port), with node's fetch as nothing
# else is sure to be there, and prints the answer (its tokens and the user's id); on a status other
# than 2xx it prints the answer to standard error and fails.
sign_up() {
  "$1" -e '
    const [base, key, email, password, displayName] = process.argv.slice(1);
    const url = `${base}/identitytoolkit.googleapis.com/v1/accounts:signUp?key=${key}`;
    const user = {email, password, returnSecureToken: true};
    if (displayName) user.displayName = displayName;
    fetch(url, {method: "POST", headers: {"Content-Type": "application/json"}, body: JSON.stringify(user)})
      .then(async (answer) => {
        const text = await answer.text();
        if (!answer.ok) { console.error(url, answer.status, text); process.exit(1); }
        console.log(text);
      });
  ' "http://$2" "$3" "$4" "$5" "${6:-}"
}

# link_or_copy FROM TO
link_or_copy() {
  ln "$1" "$2" 2>/dev/null || cp "$1" "$2"
}

# copy_app SOURCE BINARY APP CLOUD API_KEY PROJECT EMULATOR_HOST
# Makes a private copy of the application in APP whose resources (found beside its bin/) name the
# peers: the roles and the icon from the SOURCE tree, Info.json naming the CLOUD URL (none when CLOUD is empty),
# account-service.json naming the emulator, and the helper every child runs under in libexec/.
# The binaries are hard links where the build lies on the same file system, else copies, never
# symbolic links: the application finds its folder through /proc/self/exe, which resolves symbolic
# links (a hard link has no way back to the build).
copy_app() {
  local source=$1 binary=$2 app=$3 cloud=$4 api_key=$5 project=$6 emulator_host=$7
  mkdir -p "$app/bin" "$app/share/tessaront" "$app/libexec/tessaront"
  link_or_copy "$binary" "$app/bin/tessaront"
  link_or_copy "$(dirname "$binary")/../libexec/tessaront/tessaront-contain" "$app/libexec/tessaront/tessaront-contain"
  cp -R "$source/resources/roles" "$app/share/tessaront/roles"
  cp -R "$source/resources/icons" "$app/share/icons"
  if [ -n "$cloud" ]; then
    printf '{"TessarontAPIURL":"%s"}\n' "$cloud" >"$app/share/tessaront/Info.json"
  fi
  printf '{"apiKey":"%s","projectId":"%s","emulatorHost":"%s"}\n' "$api_key" "$project" "$emulator_host" \
    >"$app/share/tessaront/account-service.json"
}

# make_sample_repository DIR
# Creates the sample project's git repository in DIR: branch main with one commit holding a
# README, and a committer of its own, so that the agents' commits need nothing of the user's git
# settings (none are read here either).
make_sample_repository() {
  local dir=$1
  mkdir -p "$dir"
  printf '# Harbor Books\n\nA small online bookshop: the sample project of trying Tessaront on this computer.\n' \
    >"$dir/README.md"
  (
    cd "$dir" || exit 1
    export GIT_CONFIG_NOSYSTEM=1 GIT_CONFIG_GLOBAL=/dev/null
    git init -q -b main
    git config user.name "Sam Rivera"
    git config user.email try@example.test
    git add README.md
    git commit -q -m "Start Harbor Books"
  )
}

# instance_running NODE
# Whether a Tessaront of this user listens on its single-instance socket (in the runtime folder
# when it is this user's alone, else in a folder of the temporary folder, as the application
# chooses); node connects, as nothing else is sure to be there.
instance_running() {
  local socket
  if [ -n "${XDG_RUNTIME_DIR:-}" ] && [ -d "$XDG_RUNTIME_DIR" ] && [ -O "$XDG_RUNTIME_DIR" ] &&
    [ -z "$(find "$XDG_RUNTIME_DIR" -maxdepth 0 -perm /077)" ]; then
    socket="$XDG_RUNTIME_DIR/tessaront.socket"
  else
    socket="${TMPDIR:-/tmp}/tessaront-$(id -u)/tessaront.socket"
  fi
  [ -S "$socket" ] || return 1
  "$1" -e 'require("net").connect(process.argv[1]).on("connect",()=>process.exit(0)).on("error",()=>process.exit(1))' \
    "$socket"
}

# user_tools_path HOME
# Prints the PATH under which the user's agent tools are found: the PATH of the user's login
# shell (run in HOME, as the application runs it), the tool folders the application adds, in HOME,
# and this script's own PATH. A login shell that fails or hangs (10 s) adds nothing.
user_tools_path() {
  local home=$1 shell login
  shell=${SHELL:-$(getent passwd "$(id -u)" | cut -d: -f7)}
  login=$(cd "$home" && timeout 10 "${shell:-/bin/sh}" -ilc 'printf "__TESSARONT__%s__TESSARONT__" "$PATH"' \
    </dev/null 2>/dev/null | sed -n 's/.*__TESSARONT__\(.*\)__TESSARONT__.*/\1/p') || login=""
  printf '%s' "${login:+$login:}$home/.local/bin:$home/.claude/local:$home/.npm-global/bin:$home/.volta/bin:$home/.bun/bin:$PATH"
}

# link_agent_sign_in HOME PRIVATE_HOME
# Links the agent tools' settings and sign-in (Claude Code's ~/.claude and ~/.claude.json, Codex's
# ~/.codex) from HOME into PRIVATE_HOME, where they exist, so the tools run signed in as the user.
link_agent_sign_in() {
  local home=$1 private=$2 name
  for name in .claude .claude.json .codex; do
    if [ -e "$home/$name" ]; then ln -s "$home/$name" "$private/$name"; fi
  done
}
