#!/usr/bin/env bash
# The gateway under load as the program loads it: token + query pairs from many keep-alive
# connections against a qingluan-gateway started here on a free loopback port with a fresh
# database (request log to /dev/null).
#
#   bench/gateway_load.sh [build-dir] [seconds] [connections] [server threads]
#
# The machine is shared: run it when it is quiet, and compare runs taken at the same time.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
seconds=${2:-30}
connections=${3:-16}
threads=${4:-2}
gateway=$build/servers/gateway/qingluan-gateway
load=$build/bench/gateway_load
. "$here/bench/serverstart.sh"
require "qingluan-gateway gateway_load" "$gateway" "$load"

start_server "the gateway" "$gateway" --listen 127.0.0.1:0 --db "$dir/gateway.sqlite" --threads "$threads"
echo "gateway on 127.0.0.1:$port, $threads threads; $connections connections for ${seconds}s"
"$load" --port "$port" --connections "$connections" --seconds "$seconds"
