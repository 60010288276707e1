#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the program need, and any named as
# arguments; quick when all are present. Used by run.sh, test.sh, tools/sanitize.sh and CI.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang-format
  qt6-base-dev qt6-webengine-dev libqt6sql6-sqlite
  libcurl4-openssl-dev libsqlite3-dev libmicrohttpd-dev libgtest-dev libbenchmark-dev
  # the gateway's shared store (its tokens are signed with libcrypto), and the private clusters
  # its tests start
  libpq-dev libssl-dev postgresql
  xvfb xauth x11-utils xdotool libx11-dev libxtst-dev libxdo-dev fonts-wqy-microhei
  # the Debian package and its checks (tools/package-test.sh)
  dpkg-dev file desktop-file-utils appstream
)
# Callers may ask for more: test.sh for the Windows compile check, the sanitizer and fuzz run
# for clang.
packages+=("$@")

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "setup: installing ${missing[*]}"
sudo=()
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then
    sudo=(sudo)
  else
    echo "setup: missing packages (${missing[*]}) and no root rights to install them" >&2
    exit 1
  fi
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
