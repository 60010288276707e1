#!/usr/bin/env bash
# The Windows chat-window code builds only on Windows; this checks it everywhere else with the
# MinGW-w64 cross compiler: a syntax-only compile with the warnings the build uses.
set -euo pipefail
cd "$(dirname "$0")/.."

compiler=
for c in x86_64-w64-mingw32-g++-posix x86_64-w64-mingw32-g++ x86_64-w64-mingw32-g++-win32; do
  if command -v "$c" >/dev/null 2>&1; then
    compiler=$c
    break
  fi
done
if [ -z "$compiler" ]; then
  echo "check-win32: no MinGW-w64 C++ compiler (test.sh installs g++-mingw-w64-x86-64-posix)" >&2
  exit 1
fi

for f in src/platform/chat/win32chat.cpp; do
  "$compiler" -fsyntax-only -std=c++20 -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Wconversion -Werror \
    -Isrc -Isrc/engine "$f"
done
echo "check-win32: the Windows chat code compiles"
