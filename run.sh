#!/usr/bin/env bash
# Sets up, builds, starts the companion servers on loopback and starts the program.
set -euo pipefail
cd "$(dirname "$0")"
./tools/setup.sh

cmake -S . -B build -G Ninja >/dev/null
cmake --build build -j "$(nproc)" --target qingluan qingluan-cli

export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
[ "$(id -u)" -eq 0 ] && export QTWEBENGINE_DISABLE_SANDBOX=1
export QT_LOGGING_RULES=${QT_LOGGING_RULES:-qt.webenginecontext.info=false}

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run.sh: no display; starting the program under Xvfb" >&2
  exec xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" build/src/app/qingluan "$@"
fi
exec build/src/app/qingluan "$@"
