#!/usr/bin/env bash
# Builds the Debian package from a built tree and checks it as a new user on a clean machine
# would meet it: unpacked into an empty folder (dpkg -x, no package manager, no root needed),
# every program answers --version and --help from there, the servers find the data installed
# with them, the desktop entry and the metainfo validate, and the program started by the
# desktop entry's command creates its settings in the user's data directory and writes nothing
# into the installed tree. Everything it makes stays in BUILD/package-test.
#
# usage: tools/package-test.sh [BUILD]   (default build)
set -euo pipefail
# Each background job in a process group of its own, so stopping one stops its helpers too (the
# program's web engine processes).
set -m
cd "$(dirname "$0")/.."
. tools/start-server.sh
build=$(realpath "${1:-build}")
work="$build/package-test"
rm -rf "$work"
mkdir -p "$work"

children=()
cleanup() {
  for pid in "${children[@]}"; do kill -TERM -- "-$pid" 2>/dev/null || true; done
  for pid in "${children[@]}"; do wait "$pid" 2>/dev/null || true; done
}
trap cleanup EXIT
fail() {
  echo "package-test: $*" >&2
  exit 1
}

# --- the package ---
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1 \
  || { cat "$work/cpack.log" >&2; fail "cpack failed"; }
debs=("$work"/out/qingluan_*.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then fail "cpack made no single qingluan_*.deb"; fi
deb=${debs[0]}
version=$(dpkg-deb -f "$deb" Version)
depends=$(dpkg-deb -f "$deb" Depends)
# shlibdeps must have named the libraries the programs link, each with a version.
named=$(tr ',|' '\n\n' <<<"$depends" | awk '{print $1}')
for lib in libc6 libstdc++6 libqt6core6 libqt6widgets6 libqt6webenginewidgets6 libqt6webenginecore6-bin libcurl4 \
  libsqlite3-0 libpq5 libssl3 libmicrohttpd12 fonts-wqy-microhei; do
  grep -Fxq "$lib" <<<"$named" || fail "Depends lacks $lib: $depends"
done
# Recommended, not required: the program says so when no browser opens a link.
recommends=$(dpkg-deb -f "$deb" Recommends)
for pkg in xdg-utils ca-certificates; do
  tr ',' '\n' <<<"$recommends" | awk '{print $1}' | grep -Fxq "$pkg" || fail "Recommends lacks $pkg: $recommends"
  if grep -Fxq "$pkg" <<<"$named"; then fail "$pkg is a dependency, not a recommendation: $depends"; fi
done

root="$work/root"
dpkg -x "$deb" "$root"
for f in usr/bin/qingluan usr/bin/qingluan-cli usr/bin/qingluan-drawsim usr/bin/qingluan-gateway \
  usr/share/applications/net.qingluan.Qingluan.desktop usr/share/metainfo/net.qingluan.Qingluan.metainfo.xml \
  usr/share/icons/hicolor/scalable/apps/qingluan.svg usr/share/icons/hicolor/16x16/apps/qingluan.png \
  usr/share/icons/hicolor/256x256/apps/qingluan.png usr/share/qingluan/site/index.html \
  usr/share/qingluan/draws/cqssc-history.txt usr/share/qingluan/draws/jxssc-history.txt \
  usr/lib/systemd/system/qingluan-gateway.service; do
  [ -e "$root/$f" ] || fail "the package lacks /$f"
done
desktop-file-validate "$root/usr/share/applications/net.qingluan.Qingluan.desktop"
appstreamcli validate --no-net "$root/usr/share/metainfo/net.qingluan.Qingluan.metainfo.xml" >"$work/appstream.log" \
  || { cat "$work/appstream.log" >&2; fail "appstreamcli validate failed"; }
if command -v systemd-analyze >/dev/null 2>&1; then
  # A copy that starts the unpacked program, since nothing is installed where systemd looks.
  mkdir -p "$work/unit"
  sed "s|^ExecStart=qingluan-gateway |ExecStart=$root/usr/bin/qingluan-gateway |" \
    "$root/usr/lib/systemd/system/qingluan-gateway.service" >"$work/unit/qingluan-gateway.service"
  grep -q "^ExecStart=$root/" "$work/unit/qingluan-gateway.service" || fail "the unit's ExecStart is not qingluan-gateway"
  systemd-analyze verify "$work/unit/qingluan-gateway.service" 2>"$work/systemd.log" \
    || { cat "$work/systemd.log" >&2; fail "systemd-analyze verify failed"; }
fi

# --- a new user, on nothing but the unpacked tree ---
home="$work/home"
mkdir -p "$home" "$work/tmp" "$work/runtime"
chmod 700 "$work/runtime"
as_user() {
  env -i PATH="$root/usr/bin:/usr/bin:/bin" HOME="$home" XDG_DATA_HOME="$home/.local/share" \
    XDG_CONFIG_HOME="$home/.config" XDG_CACHE_HOME="$home/.cache" XDG_RUNTIME_DIR="$work/runtime" \
    TMPDIR="$work/tmp" LANG=C.UTF-8 LC_ALL=C.UTF-8 "$@"
}
# The installed tree as it was, to see later that nothing wrote into it (root may write anywhere).
snapshot() { (cd "$root" && find . -printf '%p %s %T@\n' | LC_ALL=C sort); }
snapshot >"$work/before.txt"

for program in qingluan qingluan-cli qingluan-drawsim qingluan-gateway; do
  out=$(as_user "$program" --version) || fail "$program --version failed"
  [ "$out" = "$program $version" ] || fail "$program --version said \"$out\", not \"$program $version\""
  as_user "$program" --help >"$work/help.txt" || fail "$program --help failed"
  grep -q "$program" "$work/help.txt" || fail "$program --help does not name the program"
done

# The gateway serves the site installed with it.
start_server "$work/gateway.log" as_user qingluan-gateway --listen 127.0.0.1:0 --db "$work/gateway.sqlite"
gateway=$address
port=${gateway##*:}
exec 3<>"/dev/tcp/127.0.0.1/$port"
printf 'GET /index.html HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n' >&3
status=$(head -n 1 <&3)
exec 3<&-
[[ $status == "HTTP/1.1 200"* ]] || fail "the installed gateway answered \"$status\" for /index.html"

# The draw stand-in without --cq/--jx serves the histories installed with it, and the CLI loads
# them as the program does.
start_server "$work/drawsim.log" as_user qingluan-drawsim --listen 127.0.0.1:0 --mode fixed
drawsim=$address
printf '[sources]\nchart=%s\nsite1_history=%s\nsite1_main=%s\nsite2=%s\nvideo=%s\n' \
  "$drawsim" "$drawsim" "$drawsim" "$drawsim" "$drawsim" >"$work/sources.ini"
as_user qingluan-cli load --lottery cq --config "$work/sources.ini" --timeout 10 >"$work/loaded.txt" \
  || fail "qingluan-cli load from the installed stand-in failed"
[ "$(tail -n 1 "$work/loaded.txt")" = "$(grep . "$root/usr/share/qingluan/draws/cqssc-history.txt" | tail -n 1)" ] \
  || fail "the installed stand-in did not serve the installed Chongqing history"

# The program, started by the desktop entry's command (field codes dropped), on the offscreen
# platform: its first step writes the settings, which must land in the user's data directory.
exec_line=$(sed -n 's/^Exec=//p' "$root/usr/share/applications/net.qingluan.Qingluan.desktop" | head -n 1)
read -r -a command <<<"${exec_line//%[a-zA-Z]/}"
data="$home/.local/share/qingluan"
as_user QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES="qt.webenginecontext.info=false" \
  "${command[@]}" >"$work/program.log" 2>&1 &
program=$!
children+=("$program")
for _ in $(seq 1 300); do
  [ -s "$data/PLANBASE.ini" ] && [ -s "$data/qingluan.ini" ] && break
  kill -0 "$program" 2>/dev/null || break
  sleep 0.1
done
[ -s "$data/PLANBASE.ini" ] && [ -s "$data/qingluan.ini" ] \
  || { cat "$work/program.log" >&2; fail "the program made no PLANBASE.ini and qingluan.ini in $data"; }
[ "$(stat -c %s "$data/PLANBASE.ini")" -eq 29390 ] || fail "PLANBASE.ini is not the default store"
cleanup
children=()

snapshot >"$work/after.txt"
diff -u "$work/before.txt" "$work/after.txt" >&2 || fail "something wrote into the installed tree"

echo "package-test: $(basename "$deb") ($(du -k "$deb" | cut -f1) KB) installs and runs as a new user's program"
