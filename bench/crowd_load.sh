#!/usr/bin/env bash
# Both servers under a crowd: 2,000 connections from 100 loopback addresses (127.0.0.2 to
# 127.0.0.101), each address under its own cap but together past the server's total, held open
# (idle after an answer, or with a head that never ends) and reopened as fast as the server
# closes them, while one normal client from 127.0.0.1 asks every 50 ms on a fresh connection.
# Goal: the normal client gets at least 99 % of its answers, p99 below 100 ms, on both servers;
# the script exits 1 when either misses it.
#
#   bench/crowd_load.sh [build-dir] [seconds] [connections] [addresses]
#
# The machine is shared: run it when it is quiet, and compare runs taken at the same time.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
seconds=${2:-30}
connections=${3:-2000}
addresses=${4:-100}
drawsim=$build/servers/drawsim/qingluan-drawsim
gateway=$build/servers/gateway/qingluan-gateway
load=$build/bench/drawsim_load
. "$here/bench/serverstart.sh"
require "qingluan-drawsim qingluan-gateway drawsim_load" "$drawsim" "$gateway" "$load"

status=0
start_server "the draw stand-in" "$drawsim" --listen 127.0.0.1:0 --cq "$here/data/draws/cqssc-history.txt" \
  --jx "$here/data/draws/jxssc-history.txt" --mode live
echo "qingluan-drawsim on 127.0.0.1:$port"
"$load" --port "$port" --mode crowd --connections "$connections" --addresses "$addresses" --seconds "$seconds" \
  || status=1
kill "$server"; wait "$server" 2>/dev/null || true; server=

start_server "the gateway" "$gateway" --listen 127.0.0.1:0 --db "$dir/gateway.sqlite"
echo "qingluan-gateway on 127.0.0.1:$port"
"$load" --port "$port" --mode crowd --connections "$connections" --addresses "$addresses" --seconds "$seconds" \
  --path "/SSC/REved2.asp?a=3" || status=1
exit $status
