# shellcheck shell=bash
# Sourced by tools/*.sh. start_server LOG COMMAND...: starts one of our servers (given
# --listen 127.0.0.1:0) in the background, adds its process to `children`, and sets `address`
# from its first line, "listening on http://HOST:PORT". A server that does not start ends the
# script with its messages.
start_server() {
  local log=$1
  shift
  "$@" >"$log" 2>"$log.err" &
  children+=($!)
  for _ in $(seq 1 100); do
    grep -q '^listening on ' "$log" 2>/dev/null && break
    sleep 0.1
  done
  address=$(sed -n 's/^listening on //p' "$log" | head -n 1)
  if [ -z "$address" ]; then
    cat "$log.err" >&2
    echo "$(basename "$0"): $* did not start" >&2
    exit 1
  fi
}
