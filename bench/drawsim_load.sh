#!/usr/bin/env bash
# qingluan-drawsim under slow and greedy clients, started here on a free loopback port as
# run.sh starts it (the bundled histories, live mode):
#   1. keep-alive clients asking for the latest-draw file: latency and timeouts;
#   2. slow connections sending their request head a byte every 2 s, and one normal client;
#   3. clients flooding header lines: the server's memory (VmRSS, VmHWM) before and after.
# Also the kernel's count of listen-queue overflows over the whole run (all of the machine).
#
#   bench/drawsim_load.sh [build-dir] [seconds] [keep-alive clients] [slow connections]
#
# The machine is shared: run it when it is quiet, and compare runs taken at the same time.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
seconds=${2:-30}
clients=${3:-64}
slow=${4:-200}
drawsim=$build/servers/drawsim/qingluan-drawsim
load=$build/bench/drawsim_load
. "$here/bench/serverstart.sh"
require "qingluan-drawsim drawsim_load" "$drawsim" "$load"

start_server "the draw stand-in" "$drawsim" --listen 127.0.0.1:0 --cq "$here/data/draws/cqssc-history.txt" \
  --jx "$here/data/draws/jxssc-history.txt" --mode live

memory() { grep -E '^(VmRSS|VmHWM)' "/proc/$server/status" | tr -s ' \t' ' ' | tr '\n' ' '; echo; }
overflows() { awk '/^TcpExt:/ { if (!n) { for (i = 1; i <= NF; i++) if ($i == "ListenOverflows") c = i; n = 1 } else print $c }' /proc/net/netstat; }

status=0
before=$(overflows)
echo "qingluan-drawsim on 127.0.0.1:$port"
echo "memory at start: $(memory)"
"$load" --port "$port" --mode keepalive --connections "$clients" --seconds "$seconds" || status=1
"$load" --port "$port" --mode slow --connections "$slow" --seconds "$seconds" || status=1
echo "memory before the flood: $(memory)"
"$load" --port "$port" --mode flood --connections 8 --seconds "$seconds" --megabytes 50
echo "memory after the flood: $(memory)"
echo "listen overflows during the run: $(($(overflows) - before))"
kill -0 "$server" || { echo "the draw stand-in died" >&2; status=1; }
exit $status
