#!/usr/bin/env bash
# The formula search's speed as users get it, through qingluan-cli: the bundled Chongqing history
# (its last 361 draws), start 最近100期, 定位计划 个位, periods 4, code count 4, limit 90. Runs the
# fast and the literal evaluator in turn on one processor core, several rounds, and prints each
# round, the medians and their ratio; the fast one also with --honest (the honest figures cost
# only listed rows: at this limit about three candidates in ten are listed, each needing one more
# back-test, of the earlier window), and both again at limit 96, where about one in forty is
# listed, which shows what the honest figures cost a candidate that is not listed; then one
# thread against two.
#
#   bench/search_speed.sh [build-dir] [rounds] [seconds] [core]
#
# Machines shared with other work disturb single runs (the literal evaluator, which allocates
# much, more than the fast one): compare medians, and rounds taken at the same time.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
rounds=${2:-4}
seconds=${3:-5}
core=${4:-0}
cli=$build/src/cli/qingluan-cli
[ -x "$cli" ] || { echo "no $cli: build first (./test.sh builds it)" >&2; exit 1; }

draws=$(mktemp)
trap 'rm -f "$draws"' EXIT
tail -n 361 "$here/data/draws/cqssc-history.txt" >"$draws"

args=(search --draws "$draws" --kind 定位计划 --start 最近100期 --periods 4 --codes 4 --positions 00001 --limit 90
    --want 100000000 --seed 5 --seconds "$seconds")
# Candidates per second from the statistics line on stderr.
rate() {
    "$@" 2>&1 >/dev/null | sed -n 's/.*per-second \([0-9]*\).*/\1/p'
}
search() {
    rate taskset -c "$core" "$cli" "${args[@]}" "$@"
}
median() {
    sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'
}

fast=()
honest=()
literal=()
fast96=()
honest96=()
for ((i = 1; i <= rounds; ++i)); do
    f=$(search --threads 1)
    h=$(search --threads 1 --honest)
    l=$(search --threads 1 --evaluator literal)
    f96=$(search --threads 1 --limit 96)
    h96=$(search --threads 1 --limit 96 --honest)
    fast+=("$f")
    honest+=("$h")
    literal+=("$l")
    fast96+=("$f96")
    honest96+=("$h96")
    echo "round $i: fast $f/s, honest $h/s, literal $l/s, $(awk -v f="$f" -v l="$l" 'BEGIN {printf "%.2f", f / l}')x;" \
        "limit 96: fast $f96/s, honest $h96/s"
done
mf=$(printf '%s\n' "${fast[@]}" | median)
mh=$(printf '%s\n' "${honest[@]}" | median)
ml=$(printf '%s\n' "${literal[@]}" | median)
echo "median: fast $mf/s, literal $ml/s, $(awk -v f="$mf" -v l="$ml" 'BEGIN {printf "%.2f", f / l}')x"
echo "honest: $mh/s, $(awk -v f="$mf" -v h="$mh" 'BEGIN {printf "%+.1f%%", (h / f - 1) * 100}') against fast"
mf96=$(printf '%s\n' "${fast96[@]}" | median)
mh96=$(printf '%s\n' "${honest96[@]}" | median)
echo "limit 96: fast $mf96/s, honest $mh96/s, $(awk -v f="$mf96" -v h="$mh96" 'BEGIN {printf "%+.1f%%", (h / f - 1) * 100}')"

one=$(rate "$cli" "${args[@]}" --threads 1)
two=$(rate "$cli" "${args[@]}" --threads 2)
echo "threads: one $one/s, two $two/s, $(awk -v a="$one" -v b="$two" 'BEGIN {printf "%.2f", b / a}')x"
