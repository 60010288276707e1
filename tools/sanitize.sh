#!/usr/bin/env bash
# Every test again under AddressSanitizer and UndefinedBehaviorSanitizer, then every fuzz
# target for a while on its seed corpus. CI runs it after ./test.sh; it takes its own build
# folders (build-sanitize, build-fuzz), so a developer's build stays as it is.
#   QL_FUZZ_SECONDS   time per fuzz target (default 30)
#   QL_SKIP_FUZZ=1    only the sanitized test run
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
./tools/setup.sh clang libclang-rt-14-dev
jobs=$(nproc)

# Sanitized code is slow to build at -O2 and gains nothing from it for finding faults. Warnings
# are test.sh's business: -O1 changes what the compiler's flow analysis can see.
cmake -S . -B build-sanitize -G Ninja -DQL_WERROR=OFF -DQL_SANITIZE=ON -DQL_WITH_QT=ON -DQL_WITH_NET=ON \
  -DQL_TESTS=ON -DQL_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1" >/dev/null
cmake --build build-sanitize -j "$jobs"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$root/tools/lsan.supp:print_suppressions=0
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
ctest --test-dir build-sanitize --output-on-failure --no-tests=error -j "$jobs" --timeout 1500 -LE 'gui|e2e'
# The windows' processes carry Qt's web engine, whose own code deletes through mismatched types
# and keeps allocations in plugins it unloads (so no frame names a library to suppress): memory
# errors are caught there, leaks only in the processes above.
ASAN_OPTIONS=$ASAN_OPTIONS:detect_leaks=0:new_delete_type_mismatch=0 \
  xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \
  ctest --test-dir build-sanitize --output-on-failure --no-tests=error -j "$jobs" --timeout 1500 -L 'gui|e2e'

[ "${QL_SKIP_FUZZ:-0}" = 1 ] && exit 0

CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DQL_FUZZ=ON -DQL_SANITIZE=ON -DQL_WITH_QT=OFF \
  -DQL_WITH_NET=ON -DQL_TESTS=OFF -DQL_BENCH=OFF >/dev/null
targets=()
for src in fuzz/*_fuzz.cpp; do
  targets+=("$(basename "$src" .cpp)")
done
cmake --build build-fuzz -j "$jobs" --target "${targets[@]}"

seconds=${QL_FUZZ_SECONDS:-30}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p build-fuzz/artifacts
# The store target writes a scratch file for every input; memory keeps that cheap.
export TMPDIR=/dev/shm
[ -w /dev/shm ] || export TMPDIR=$work
failed=()
for t in "${targets[@]}"; do
  # New inputs go to a scratch corpus; the repository's seeds are only read.
  mkdir -p "$work/$t"
  corpora=("$work/$t")
  [ -d "fuzz/corpus/$t" ] && corpora+=("fuzz/corpus/$t")
  options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=0
    -artifact_prefix="build-fuzz/artifacts/$t-")
  [ -f "fuzz/${t%_fuzz}.dict" ] && options+=(-dict="fuzz/${t%_fuzz}.dict")
  echo "fuzz: $t for ${seconds}s"
  if ! timeout $((seconds + 120)) "build-fuzz/fuzz/$t" "${options[@]}" "${corpora[@]}" >"$work/$t.log" 2>&1; then
    tail -n 40 "$work/$t.log"
    failed+=("$t")
  else
    grep -E '^Done [0-9]+ runs' "$work/$t.log" || true
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: failed: ${failed[*]} (inputs in build-fuzz/artifacts/)" >&2
  exit 1
fi
