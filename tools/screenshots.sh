#!/usr/bin/env bash
# Takes the README's screenshots of the real program: starts Xvfb, the draw stand-in (live, the
# bundled histories) and the gateway on free loopback ports, starts the program with a fresh
# home pointing at them, enters the main window, grabs it, runs the first plan and grabs it
# again, with ImageMagick's `import` into docs/. Run by hand when the windows change:
#   tools/screenshots.sh [BUILD]   (default build; needs imagemagick, xvfb, xdotool)
set -euo pipefail
# Each background job in a process group of its own, so stopping the program stops its web
# engine processes too.
set -m
cd "$(dirname "$0")/.."
. tools/start-server.sh
build=$(realpath "${1:-build}")
for tool in Xvfb xdotool import; do
  command -v "$tool" >/dev/null || { echo "screenshots: $tool is missing (apt-get install xvfb xdotool imagemagick)" >&2; exit 1; }
done
cmake --build "$build" -j2 --target qingluan qingluan-drawsim qingluan-gateway >/dev/null

work=$(mktemp -d)
children=()
cleanup() {
  for pid in "${children[@]}"; do kill -TERM -- "-$pid" 2>/dev/null || true; done
  for pid in "${children[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# Xvfb names its display on the descriptor given.
exec 5>"$work/display"
Xvfb -displayfd 5 -screen 0 1280x900x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
children+=($!)
exec 5>&-
for _ in $(seq 1 50); do [ -s "$work/display" ] && break; sleep 0.1; done
DISPLAY=":$(head -n 1 "$work/display")"
export DISPLAY

start_server "$work/drawsim.log" "$build/servers/drawsim/qingluan-drawsim" --listen 127.0.0.1:0 --mode live
drawsim=$address
start_server "$work/gateway.log" "$build/servers/gateway/qingluan-gateway" --listen 127.0.0.1:0 \
  --db "$work/gateway.sqlite"
gateway=$address

mkdir -p "$work/home"
cat >"$work/home/qingluan.ini" <<INI
[sources]
chart=$drawsim
site1_history=$drawsim
site1_main=$drawsim
site2=$drawsim
video=$drawsim

[gateway]
url=$gateway
site_url=$gateway

[pages]
site=$gateway/index.html
forum=$gateway/board/index.html
calculator=$gateway
INI

export XDG_RUNTIME_DIR="$work/runtime" QT_LOGGING_RULES="qt.webenginecontext.info=false"
mkdir -m 700 "$XDG_RUNTIME_DIR"
[ "$(id -u)" -eq 0 ] && export QTWEBENGINE_DISABLE_SANDBOX=1
"$build/src/app/qingluan" --home "$work/home" >"$work/program.log" 2>&1 &
children+=($!)

window() { # TITLE-PATTERN: the id of the visible window whose title matches, waited for
  local id
  for _ in $(seq 1 300); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1 || true)
    [ -n "$id" ] && { echo "$id"; return; }
    sleep 0.1
  done
  echo "screenshots: no window \"$1\" (see $work/program.log)" >&2
  cat "$work/program.log" >&2
  exit 1
}
grab() { # WINDOW FILE; waits for the web views' pages, whose boxes stay blank till drawn
  for _ in $(seq 1 30); do
    import -window "$1" -strip -define png:compression-level=9 "$2"
    [ "$(identify -format %k "$2")" -ge 600 ] && break
    sleep 1
  done
  echo "screenshots: $2 ($(du -k "$2" | cut -f1) KB)"
}
click_at() { # WINDOW X Y
  xdotool mousemove --window "$1" "$2" "$3" click 1
}
# A click at an offset from the window's bottom right corner, where the layouts keep the buttons.
click_from_bottom_right() { # WINDOW DX DY
  local WIDTH HEIGHT
  eval "$(xdotool getwindowgeometry --shell "$1" | grep -E '^(WIDTH|HEIGHT)=[0-9]+$')"
  xdotool mousemove --window "$1" $((WIDTH - $2)) $((HEIGHT - $3)) click 1
}

mkdir -p docs
window '登陆青鸾计划通' >/dev/null
# The enter button ("进入计划系统") works once the start has read the gateway and loaded the
# history and the chart. The window is asked for each time: the web views make Qt recreate it.
for _ in $(seq 1 60); do
  sleep 1
  xdotool search --onlyvisible --name ' V[0-9]' >/dev/null 2>&1 && break
  start=$(xdotool search --onlyvisible --name '登陆青鸾计划通' 2>/dev/null | head -n 1 || true)
  [ -n "$start" ] && click_from_bottom_right "$start" 140 23
done
main=$(window ' V[0-9]')
sleep 3
grab "$main" docs/screenshot-main.png
# The first plan tab, then its plan run over the whole history ("开始计划号码").
click_at "$main" 425 17
sleep 1
click_at "$main" 437 367
sleep 4
grab "$main" docs/screenshot-plan.png
