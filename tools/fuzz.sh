#!/usr/bin/env bash
# tools/fuzz.sh [SECONDS]: builds the libFuzzer target with clang++ (address
# and undefined-behaviour sanitizers), replays every kept crash input of
# fuzz/regressions/, then fuzzes for SECONDS (default 60) from a copy of
# fuzz/corpus/. Exits 1 when any input crashes; the crashing input is left
# in fuzz-out/.
set -euo pipefail
seconds=${1:-60}
here=$(cd "$(dirname "$0")/.." && pwd)
build="$here/build-fuzz"
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"

CC=clang CXX=clang++ cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTALLEX_FUZZ=ON -DTALLEX_TESTS=OFF -DCMAKE_CXX_FLAGS="$flags" >/dev/null
cmake --build "$build" --target fuzz_tallex -j "$(nproc)"

export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=1"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:+$UBSAN_OPTIONS:}print_stacktrace=1:halt_on_error=1"
mkdir -p "$here/fuzz-out"

shopt -s nullglob
regressions=("$here"/fuzz/regressions/*)
if ((${#regressions[@]})); then
  echo "fuzz: replaying ${#regressions[@]} kept crash input(s)"
  if ! "$build/fuzz_tallex" -timeout=10 "${regressions[@]}" >"$here/fuzz-out/replay.log" 2>&1; then
    tail -n 40 "$here/fuzz-out/replay.log"
    echo "fuzz: a kept crash input fails again"
    exit 1
  fi
fi

corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
cp "$here"/fuzz/corpus/* "$corpus"/
echo "fuzz: fuzzing for $seconds seconds"
if ! "$build/fuzz_tallex" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 -artifact_prefix="$here/fuzz-out/" "$corpus" >"$here/fuzz-out/fuzz.log" 2>&1; then
  tail -n 60 "$here/fuzz-out/fuzz.log"
  echo "fuzz: crash found; the input is in fuzz-out/"
  exit 1
fi
tail -n 12 "$here/fuzz-out/fuzz.log"
echo "fuzz: no crash in $seconds seconds"
