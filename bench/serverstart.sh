# Sourced by the load scripts. `require TARGETS PROGRAM…` ends the script when a program is not
# built. Makes a scratch folder $dir; `start_server WHAT COMMAND…` runs a server that prints "listening on http://127.0.0.1:PORT" first, and sets $server (its process)
# and $port. On exit the server is stopped and the folder removed.
dir=$(mktemp -d)
server=
trap '[ -z "$server" ] || { kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; }; rm -rf "$dir"' EXIT

start_server() {
  local what=$1
  shift
  "$@" >"$dir/out" 2>/dev/null &
  server=$!
  for _ in $(seq 1 50); do grep -q listening "$dir/out" 2>/dev/null && break; sleep 0.1; done
  port=$(sed -n 's/.*127\.0\.0\.1:\([0-9]*\).*/\1/p' "$dir/out")
  [ -n "$port" ] || { echo "$what did not start" >&2; exit 1; }
}

require() {
  local targets=$1
  shift
  for p in "$@"; do
    [ -x "$p" ] || { echo "no $p: build it first (targets $targets)" >&2; exit 1; }
  done
}
