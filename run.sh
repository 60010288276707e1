#!/usr/bin/env bash
# Sets up, builds, starts the companion servers on loopback (the draw stand-in with the bundled
# real history, and the gateway), and starts the program. The servers this script starts stop
# with the program.
#
#   ./run.sh [--chatsim] [program options]
#
# --chatsim also opens qingluan-chatsim, a stand-in chat program with two chat windows
# ("彩票计划群" and "好友") for the page QQ群发 to find and send to; what they receive is in
# runtime/chatsim.log. It closes with the program.
set -euo pipefail
cd "$(dirname "$0")"
./tools/setup.sh

cmake -S . -B build -G Ninja -DQL_WITH_QT=ON -DQL_WITH_NET=ON >/dev/null
cmake --build build -j "$(nproc)" --target qingluan qingluan-cli qingluan-drawsim qingluan-gateway qingluan-chatsim

with_chatsim=0
if [ "${1:-}" = --chatsim ]; then
  with_chatsim=1
  shift
fi

mkdir -p runtime
children=()
cleanup() {
  for pid in "${children[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${children[@]}"; do wait "$pid" 2>/dev/null || true; done
}
trap cleanup EXIT INT TERM

answers() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

# The draw-source stand-in replays the bundled Chongqing and Jiangxi histories on today's
# schedule, so new draws arrive as they would from the real sites. One already running (from
# another run.sh) is used as it is.
drawsim_port=18631
if answers "$drawsim_port"; then
  echo "run.sh: a draw stand-in already answers on 127.0.0.1:$drawsim_port; using it" >&2
else
  build/servers/drawsim/qingluan-drawsim --listen "127.0.0.1:$drawsim_port" \
    --cq data/draws/cqssc-history.txt --jx data/draws/jxssc-history.txt --mode live \
    >runtime/drawsim.log 2>&1 &
  children+=($!)
  for _ in $(seq 1 50); do answers "$drawsim_port" && break; sleep 0.1; done
  answers "$drawsim_port" || { echo "run.sh: the draw stand-in did not start (see runtime/drawsim.log)" >&2; exit 1; }
fi

# The maker's gateway: remote configuration, ad slots, the board and the pages they show, from
# runtime/gateway.sqlite (seeded on first start; change it with `qingluan-gateway admin`).
gateway_port=18632
if answers "$gateway_port"; then
  echo "run.sh: a gateway already answers on 127.0.0.1:$gateway_port; using it" >&2
else
  build/servers/gateway/qingluan-gateway --listen "127.0.0.1:$gateway_port" --db runtime/gateway.sqlite \
    >/dev/null 2>>runtime/gateway.log &
  children+=($!)
  for _ in $(seq 1 50); do answers "$gateway_port" && break; sleep 0.1; done
  answers "$gateway_port" || { echo "run.sh: the gateway did not start (see runtime/gateway.log)" >&2; exit 1; }
fi

export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
[ "$(id -u)" -eq 0 ] && export QTWEBENGINE_DISABLE_SANDBOX=1
export QT_LOGGING_RULES=${QT_LOGGING_RULES:-qt.webenginecontext.info=false}

# The program keeps PLANBASE.ini and qingluan.ini in runtime/ (created with defaults that
# point at the stand-in above), with the chat stand-in beside it when asked for, on the same
# display.
start_program() {
  local chatsim=
  if [ "$1" = 1 ]; then
    build/servers/chatsim/qingluan-chatsim --log runtime/chatsim.log --window 彩票计划群 --window 好友 \
      >/dev/null 2>>runtime/chatsim.err &
    chatsim=$!
  fi
  shift
  local status=0
  build/src/app/qingluan --home runtime "$@" || status=$?
  if [ -n "$chatsim" ]; then
    kill "$chatsim" 2>/dev/null || true
    wait "$chatsim" 2>/dev/null || true
  fi
  return "$status"
}
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run.sh: no display; starting the program under Xvfb" >&2
  xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \
    bash -c "$(declare -f start_program); start_program \"\$@\"" run.sh "$with_chatsim" "$@"
else
  start_program "$with_chatsim" "$@"
fi
