#!/usr/bin/env bash
# Token + query pairs against the gateway on SQLite (one process) and on PostgreSQL (one and two
# processes on one database), each from 16 and 64 keep-alive connections; prints a table of
# pairs per second and the p99 latency of a pair. PostgreSQL runs as a private cluster in a
# scratch folder (as the user nobody when run as root), reachable only through its socket.
#
#   bench/gateway_scaleout.sh [build-dir] [seconds] [server threads]
#
# The machine is shared: run it when it is quiet, and compare runs taken at the same time.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
seconds=${2:-20}
threads=${3:-4}
gateway=$build/servers/gateway/qingluan-gateway
load=$build/bench/gateway_load
. "$here/bench/serverstart.sh"
require "qingluan-gateway gateway_load" "$gateway" "$load"

pgbin=${QL_PG_BIN:-$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)}
[ -x "$pgbin/initdb" ] || { echo "no PostgreSQL programs (tools/setup.sh installs postgresql)" >&2; exit 1; }
as_pg=()
if [ "$(id -u)" = 0 ]; then
  chown nobody "$dir"
  as_pg=(runuser -u nobody --)
fi
servers=()
stop_all() {
  for pid in "${servers[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${servers[@]}"; do wait "$pid" 2>/dev/null || true; done
  servers=()
}
cleanup() {
  stop_all
  [ ! -f "$dir/pg/postmaster.pid" ] || "${as_pg[@]}" "$pgbin/pg_ctl" -D "$dir/pg" -m fast -w stop >/dev/null || true
  rm -rf "$dir"
}
trap cleanup EXIT

"${as_pg[@]}" "$pgbin/initdb" -D "$dir/pg" -U qingluan -A trust -E UTF8 --no-locale >"$dir/initdb.log"
"${as_pg[@]}" "$pgbin/pg_ctl" -D "$dir/pg" -l "$dir/pg.log" -w \
  -o "-c listen_addresses='' -k $dir -p 5432 -c max_connections=200" start >/dev/null
"${as_pg[@]}" "$pgbin/psql" -h "$dir" -U qingluan -d postgres -qc "CREATE DATABASE gateway" >/dev/null
pgdb="postgresql:///gateway?host=$dir&user=qingluan"

# Starts a gateway on `db`; sets $started to its port.
start_gateway() {
  local out="$dir/out.$RANDOM"
  "$gateway" --listen 127.0.0.1:0 --db "$1" --threads "$threads" --max-per-address 1000 >"$out" 2>/dev/null &
  servers+=($!)
  for _ in $(seq 1 100); do grep -q listening "$out" 2>/dev/null && break; sleep 0.1; done
  started=$(sed -n 's/.*127\.0\.0\.1:\([0-9]*\).*/\1/p' "$out")
  [ -n "$started" ] || { echo "a gateway on $1 did not start" >&2; exit 1; }
}

# One row: store, processes, connections, then the load client's pairs/s and p99.
measure() {
  local store=$1 processes=$2 connections=$3
  shift 3
  local result
  result=$("$load" "$@" --connections "$connections" --seconds "$seconds" || true)
  local rate p99 errors
  rate=$(sed -n 's/.*pairs\/s \([0-9]*\).*/\1/p' <<<"$result")
  errors=$(sed -n 's/.*errors \([0-9]*\).*/\1/p' <<<"$result")
  p99=$(sed -n 's/.*p99 \([0-9.]*\).*/\1/p' <<<"$result")
  printf '| %-10s | %9s | %11s | %7s | %7s | %6s |\n' "$store" "$processes" "$connections" "$rate" "$p99" "$errors"
}

echo "gateway threads $threads, ${seconds}s a row"
printf '| %-10s | %9s | %11s | %7s | %7s | %6s |\n' store processes connections pairs/s "p99 ms" errors
echo "|------------|-----------|-------------|---------|---------|--------|"
start_gateway "sqlite:$dir/gateway.sqlite"
for c in 16 64; do measure SQLite 1 "$c" --port "$started"; done
stop_all
start_gateway "$pgdb"
first=$started
for c in 16 64; do measure PostgreSQL 1 "$c" --port "$first"; done
start_gateway "$pgdb"
for c in 16 64; do measure PostgreSQL 2 "$c" --port "$first" --port2 "$started"; done
