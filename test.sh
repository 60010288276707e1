#!/usr/bin/env bash
# Sets up, builds and runs every test, then builds and checks the Debian package.
# QL_SKIP_NOQT=1 skips the extra engine-only build.
set -euo pipefail
cd "$(dirname "$0")"
# The MinGW-w64 compiler only checks that the Windows chat sender compiles.
./tools/setup.sh g++-mingw-w64-x86-64-posix
# Every C++ file as .clang-format writes it.
./tools/check-format.sh
# The Windows chat code, which only a Windows build compiles, through the cross compiler.
./tools/check-win32.sh

jobs=$(nproc)
cmake -S . -B build -G Ninja -DQL_WERROR=ON -DQL_WITH_QT=ON -DQL_WITH_NET=ON -DQL_TESTS=ON >/dev/null
cmake --build build -j "$jobs"

# Widget tests use the offscreen platform; the end-to-end tests need a real X server, so the
# whole run sits under one Xvfb that does not reset between clients.
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \
  ctest --test-dir build --output-on-failure --no-tests=error -j "$jobs"

# The Debian package, unpacked and run as a new user's installed program.
./tools/package-test.sh build

# The engine must build and pass its tests where Qt is absent.
if [ "${QL_SKIP_NOQT:-0}" != 1 ]; then
  cmake -S . -B build-noqt -G Ninja -DQL_WERROR=ON -DQL_WITH_QT=OFF -DQL_WITH_NET=OFF -DQL_BENCH=OFF \
    -DCMAKE_DISABLE_FIND_PACKAGE_Qt6=ON >/dev/null
  cmake --build build-noqt -j "$jobs"
  ctest --test-dir build-noqt --output-on-failure --no-tests=error -L engine -j "$jobs"
fi
