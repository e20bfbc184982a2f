#!/usr/bin/env bash
# The built program in batch mode on the sample log: every screen shown before
# a key read and every report file, against golden copies (only the report's
# stamp line is masked). UPDATE_GOLDENS=1 writes the goldens anew.
set -euo pipefail
build=$1
src=$2
source "$(dirname "$0")/report_lib.bash"
use_programs batch_goldens "$build" tallex
golden="$src/tests/e2e/golden"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

run_case() {  # name, switches...
  local name=$1; shift
  local out="$work/$name"
  mkdir -p "$out/reports"
  # ftp.cfg is read from the current directory.
  [ -z "${WITH_CFG:-}" ] || cp "$src/examples/ftp.cfg" "$out/"
  (cd "$out" && "$tallex" --batch --trace-screens "$out/screens.txt" "$@" -O "$out/reports" >/dev/null 2>&1) || true
  for f in "$out"/reports/*; do
    unstamped "$f" >"$out/$(basename "$f").masked"
  done
  if [ "${UPDATE_GOLDENS:-0}" = 1 ]; then
    rm -rf "${golden:?}/$name"; mkdir -p "$golden/$name"
    cp "$out/screens.txt" "$golden/$name/"
    cp "$out"/*.masked "$golden/$name/"
    return
  fi
  diff -u "$golden/$name/screens.txt" "$out/screens.txt" >"$out/diff" || { head -60 "$out/diff"; echo "FAIL: $name screens"; exit 1; }
  for g in "$golden/$name"/*.masked; do
    cmp -s "$g" "$out/$(basename "$g")" || { diff -u "$g" "$out/$(basename "$g")" | head -40; echo "FAIL: $name $(basename "$g")"; exit 1; }
  done
  [ "$(ls "$out"/*.masked | wc -l)" = "$(ls "$golden/$name"/*.masked | wc -l)" ] || { echo "FAIL: $name report count"; exit 1; }
}

log="$src/examples/COM-AND.LOG"
run_case views -I "$log" --keys "F1 F2 PgDn End Home F3 F4 F5 F6 x Esc F7 Esc G Esc H Esc Esc F1 Esc Esc"
run_case window_mode -b -I "$log" --keys "F1 Esc F2 Down Esc F6 Esc F7 Esc F10"
run_case mono_accumulate -s mono -a -I "$log" --keys "F2 End Esc F6 Esc"
run_case filters -e Comp -p ZMODEM -d -I "$log"
WITH_CFG=1 run_case protocol_list -I "$log" --keys "F2 Esc F6 Esc"
echo "batch goldens: ok"
