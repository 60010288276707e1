#!/usr/bin/env bash
# The program left running all day: both lotteries' day replayed by the draw stand-in at 60x
# (24 minutes), the source stopped twice for 2 minutes of the replayed day, the clock crossing
# the night, automatic sending on to a stand-in chat window. Both lotteries run side by side;
# each prints its figures and "soak: sound" or "soak: FAULTS".
#
#   bench/feed_soak.sh [BUILD_DIR] [extra feed_soak options, e.g. --hours 6]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
shift || true
soak="$build/bench/feed_soak"
drawsim="$build/servers/drawsim/qingluan-drawsim"
[ -x "$soak" ] && [ -x "$drawsim" ] || { echo "build $soak and $drawsim first" >&2; exit 2; }
export QT_QPA_PLATFORM=offscreen
# A day from 09:30; the outages cover a draw of the day's ten-minute hours. (At 60x the late
# draw's look every 6 seconds spans 6 minutes of the replayed day: longer than the night's
# five-minute draws apart, so an outage there would cost a draw by the replay's speed alone.)
common=(--drawsim "$drawsim" --data data/draws --speed 60 --start 20261212093000 --hours 24
  --outage 1409 --outage 2039 "$@")
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
"$soak" --lottery cq "${common[@]}" > "$out/cq" 2>&1 &
cq=$!
"$soak" --lottery jx "${common[@]}" > "$out/jx" 2>&1 &
jx=$!
status=0
wait $cq || status=1
wait $jx || status=1
cat "$out/cq" "$out/jx"
exit $status
