#!/usr/bin/env bash
# The engine and the CLI on Windows: cross-builds them and the engine's tests with MinGW-w64 into
# build-windows/, runs every engine test program under Wine, and checks that qingluan-cli.exe
# prints byte for byte what the Linux qingluan-cli prints for the same commands. Run by CI
# after test.sh; installs what it misses (the cross compiler, Wine).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=$(nproc)
started=$SECONDS
phase() { echo "check-windows: $* ($((SECONDS - started)) s)"; }

./tools/setup.sh g++-mingw-w64-x86-64-posix wine64 googletest

wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
[ -x "$wine" ] || { echo "check-windows: no wine64 program" >&2; exit 1; }

launcher=()
command -v ccache >/dev/null 2>&1 && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
cmake -S . -B build-windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DQL_WERROR=ON \
  -DQL_WITH_QT=OFF -DQL_WITH_NET=OFF -DQL_BENCH=OFF -DQL_TESTS=ON -DQL_GTEST_SOURCE=/usr/src/googletest \
  --no-warn-unused-cli "${launcher[@]}" >/dev/null
cmake --build build-windows -j "$jobs"
phase "cross-built"

# The Linux CLI to compare with: test.sh's engine-only build, made here when missing.
linux_cli=build-noqt/src/cli/qingluan-cli
if [ ! -x "$linux_cli" ]; then
  cmake -S . -B build-noqt -G Ninja -DQL_WERROR=ON -DQL_WITH_QT=OFF -DQL_WITH_NET=OFF -DQL_BENCH=OFF \
    -DCMAKE_DISABLE_FIND_PACKAGE_Qt6=ON --no-warn-unused-cli >/dev/null
fi
cmake --build build-noqt -j "$jobs" --target qingluan-cli
linux_cli=$root/$linux_cli
windows_cli=$root/build-windows/src/cli/qingluan-cli.exe

# A private Wine prefix, without the .NET and HTML engines Wine would offer to install and
# without a display. One server, kept for the whole run, serves every program started in it
# (else each start waits for a new server to load the prefix); it goes with the prefix.
scratch=$(mktemp -d)
export WINEPREFIX=$scratch/prefix WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export LC_ALL=C.UTF-8 LANG=C.UTF-8 TZ=Asia/Shanghai
unset DISPLAY WAYLAND_DISPLAY
cleanup() {
  "$wineserver" -k >/dev/null 2>&1 || true
  rm -rf "$scratch"
}
trap cleanup EXIT
mkdir -p "$WINEPREFIX"
"$wineserver" -p
"$wine" wineboot --init >/dev/null 2>&1
phase "Wine prefix made"

failed=0
fail() {
  echo "check-windows: FAILED: $*" >&2
  failed=1
}

# Every engine test program, with the data folder as a Windows path (Wine's Z: is /).
export QL_DATA_DIR="Z:$root/data"
tests=(build-windows/tests/engine/*/engine_*_tests.exe)
[ -e "${tests[0]}" ] || { echo "check-windows: no engine test programs were built" >&2; exit 1; }
# As many at once as there are cores; each writes its own log.
for t in "${tests[@]}"; do
  name=$(basename "$t" .exe)
  ("$wine" "$t" --gtest_brief=1 >"$scratch/$name.log" 2>&1 && echo 0 >"$scratch/$name.rc" || echo $? >"$scratch/$name.rc") &
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
done
wait
for t in "${tests[@]}"; do
  name=$(basename "$t" .exe)
  if [ "$(cat "$scratch/$name.rc")" = 0 ]; then
    echo "check-windows: $name passed ($(grep -o '[0-9]* tests\? from [0-9]* test suites\? ran' "$scratch/$name.log" || true))"
  else
    cat "$scratch/$name.log" >&2
    fail "$name"
  fi
done
phase "engine tests run"

# The same command through both programs, in the same folder: exit code, standard output and
# standard error must match byte for byte.
same() {
  local name=$1 input=$2
  shift 2
  printf '%b' "$input" | "$linux_cli" "$@" >"$scratch/linux.out" 2>"$scratch/linux.err" && lrc=0 || lrc=$?
  printf '%b' "$input" | "$wine" "$windows_cli" "$@" >"$scratch/windows.out" 2>"$scratch/windows.err" && wrc=0 || wrc=$?
  if [ "$lrc" != "$wrc" ] || ! cmp -s "$scratch/linux.out" "$scratch/windows.out" \
    || ! cmp -s "$scratch/linux.err" "$scratch/windows.err"; then
    diff <(cat "$scratch/linux.out" "$scratch/linux.err") <(cat "$scratch/windows.out" "$scratch/windows.err") \
      | head -20 >&2 || true
    fail "qingluan-cli $name: exit $lrc on Linux, $wrc on Windows, or different output"
  else
    echo "check-windows: qingluan-cli $name: the same $(wc -c <"$scratch/linux.out") bytes"
  fi
}

same eval '23-2655\n1/3\n2*3+4-10/4\n7/0\n1+\n' eval
same codes '23-2655\t12345\t5\n1/3\t00000\t3\n' codes
same derive '12345\n00990\n' derive
same schedule '20150215093000\n20150215235959\n' schedule --lottery cq
# Encoding salts at random: what one program encodes, both decode alike.
encoded=$(printf '青鸾计划通 ⊕ 对√ 错Ｘ\n' | "$wine" "$windows_cli" cipher encode --key 青鸾)
same cipher "$encoded\\n" cipher decode --key 青鸾
grep -qx '青鸾计划通 ⊕ 对√ 错Ｘ' "$scratch/linux.out" || fail "qingluan-cli cipher: the text did not come back"
same plan '' plan --draws data/draws/cqssc-history.txt --kind 定位计划 --start 最近100期 --cells
same plan-mask '' plan --draws data/draws/jxssc-history.txt --kind 后三和尾 --start 最近40期 --mask 00111
same backtest '23-2655\nA+B\n' backtest --draws data/draws/cqssc-2019.txt --kind 定位计划 --start 最近100期 \
  --periods 5 --codes 5 --positions 00001
same bad-kind '' plan --draws data/draws/cqssc-history.txt --kind 七星 --start 1

# The store round trip, each program in a folder of its own and under a name outside ASCII.
mkdir -p "$scratch/linux" "$scratch/windows"
(cd "$scratch/linux" && "$linux_cli" store init 计划库.ini)
(cd "$scratch/windows" && "$wine" "$windows_cli" store init 计划库.ini) || fail "store init on Windows"
if ! cmp -s "$scratch/linux/计划库.ini" "$scratch/windows/计划库.ini"; then
  fail "store init: the files differ"
fi
(cd "$scratch/windows" && "$wine" "$windows_cli" store init 计划库.ini >/dev/null 2>&1) \
  && fail "store init over an existing file succeeded on Windows"
cd "$scratch/windows"
same store-dump '' store dump 计划库.ini
# A draw file under a name outside ASCII reaches the system as that name.
cp "$root/data/draws/jxssc-history.txt" 开奖历史.txt
same plan-named '' plan --draws 开奖历史.txt --kind 定位计划 --start 最近40期
cd "$root"
phase "CLI compared"

if [ "$failed" != 0 ]; then
  echo "check-windows: failures above" >&2
  exit 1
fi
echo "check-windows: the engine's tests pass under Wine and the CLI prints what the Linux CLI prints"
