#!/usr/bin/env bash
# Screens and reports stay byte for byte what they were when the digests in
# tests/e2e/sameness/ were taken: generated logs of both loggen profiles (the
# heavy one fills the abort, accessory and number lists, so thousands of
# "Too Many" boxes come and go), run in batch with several switch sets. The
# digests hold a hash of the log, of every block of 256 traced screens, of
# every block of 256 whole screens with their attributes (cell_trace), and of
# every report with its time stamp masked; and of the CSV tables, the JSON
# Lines and the HTML page that multi-year logs give, with the run's folders
# masked.
#   bash sameness.sh BUILD_DIR SOURCE_DIR
# Two cases answer the first month's boxes and go on into the viewer, where
# a list is printed with F8: the printer file is digested too.
# The cut cases are fed the log through a FIFO that stops in the middle of a
# month and stays open; the signal goes out once every line fed is taken in
# (signal_mid_run.py), so the cut falls at the same line however loaded the
# machine is. Their digests add the exit status and stderr.
# Every screen case is also run without a trace, where a box whose key is
# already typed is never drawn: its reports (whose screen copies show what
# the screen held) must be the digests' too. SAMENESS_UNTRACED=only runs
# just those, and SAMENESS_CASES="heavy ..." only the cases named (the
# checking build, which draws every such box and stops when the screen would
# differ, runs them so).
# UPDATE_SAMENESS=1 takes the digests anew with the programs of $REF_BUILD
# (default: BUILD_DIR). On a difference the first differing screen is shown
# when $REF_BUILD is a build whose screens are the digests' (otherwise the
# whole differing block of this build's trace is kept for reading).
set -euo pipefail
build=$(cd "${1:?BUILD_DIR}" && pwd)
src=$(cd "${2:?SOURCE_DIR}" && pwd)
digests="$src/tests/e2e/sameness"
ref=${REF_BUILD:+$(cd "$REF_BUILD" && pwd)}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$(dirname "$0")/report_lib.bash"
use_programs sameness "$build"
untraced=${SAMENESS_UNTRACED:-also}
[ "$untraced" = only ] || [ -x "$build/test-programs/cell_trace" ] ||
  { echo "sameness: $build/test-programs/cell_trace not built"; exit 1; }
block=256
cutter="$(cd "$(dirname "$0")" && pwd)/signal_mid_run.py"
# "LINES SIGNAL" while a cut case runs: the log's first LINES lines are fed,
# then SIGNAL is sent.
cut=""

"$loggen" --profile heavy --seed 13 --lines 48000 --start-year 1993 --years 1 >"$work/heavy.log"
"$loggen" --seed 13 --lines 48000 --start-year 1993 --years 1 >"$work/normal.log"
"$loggen" --profile heavy --seed 7 --lines 30000 --start-year 1998 --years 3 >"$work/heavy-years.log"
"$loggen" --seed 7 --lines 30000 --start-year 1998 --years 3 >"$work/normal-years.log"

# digest_of DIR: the hashes of the log, of the screens in blocks, of the masked reports.
digest_of() {
  local dir=$1
  echo "log $(sha256sum <"$dir/log" | cut -c1-16)"
  python3 - "$dir/trace" "$dir/cells" "$block" <<'PY'
import hashlib, os, sys
trace, cells, size = sys.argv[1], sys.argv[2], int(sys.argv[3])
def blocks(kind, screens):
    count, h, n = 0, hashlib.sha256(), 0
    for screen in screens:
        h.update(screen)
        count += 1
        n += 1
        if n == size:
            print('%s %d %s' % (kind, count, h.hexdigest()[:16]))
            h, n = hashlib.sha256(), 0
    if n:
        print('%s %d %s' % (kind, count, h.hexdigest()[:16]))
    return count
def traced(path):
    if not os.path.exists(path):  # a run that wrote no trace has no screens
        return
    with open(path, 'rb') as f:
        screen = b''
        for line in f:
            screen += line
            if line == b'----\n':
                yield screen
                screen = b''
def frames(path):
    if not os.path.exists(path):
        return
    with open(path, 'rb') as f:
        while frame := f.read(4000):
            yield frame
print('total screens %d' % blocks('screens', traced(trace)))
print('total cells %d' % blocks('cells', frames(cells)))
PY
  local f
  for f in "$dir"/reports/*; do
    [ -e "$f" ] || continue
    echo "report $(basename "$f") $(unstamped "$f" | sha256sum | cut -c1-16)"
  done
  printer_digest_of "$dir"
  cut_digest_of "$dir"
}

# cut_digest_of DIR: how a cut run ended, and what it told (the run's folders masked).
cut_digest_of() {
  [ -n "$cut" ] || return 0
  echo "status $(cat "$1/status")"
  [ ! -f "$1/cell-status" ] || echo "cells status $(cat "$1/cell-status")"
  echo "stderr $(sed -e "s|$1|DIR|g" -e "s|$work|WORK|g" "$1/stderr" | sha256sum | cut -c1-16)"
}

# the_log DIR LOG: where the run reads LOG. A cut run reads the FIFO in DIR,
# and DIR/log is the part fed; otherwise DIR/log is LOG.
the_log() {
  if [ -z "$cut" ]; then
    ln -sf "$2" "$1/log"
    echo "$2"
  else
    head -n "${cut% *}" "$2" >"$1/log"
    echo "$1/fifo"
  fi
}

# fed LOG STATUS_FILE COMMAND...: runs COMMAND; in a cut case through the
# FIFO in the current folder, its exit status then written to STATUS_FILE.
fed() {
  local log=$1 status_file=$2
  shift 2
  if [ -z "$cut" ]; then
    "$@"
  else
    python3 "$cutter" "$PWD/fifo" "$log" ${cut% *} ${cut#* } "$status_file" "$@"
  fi
}

# printer_digest_of DIR: the hash of what F8 printed, when it printed.
printer_digest_of() {
  [ ! -f "$1/tallex.prn" ] || echo "printer $(sha256sum <"$1/tallex.prn" | cut -c1-16)"
}

# export_digest_of DIR: the hashes of every export file and report, the
# run's own folders masked (the page names the log and links the reports).
export_digest_of() {
  local dir=$1 f
  echo "log $(sha256sum <"$dir/log" | cut -c1-16)"
  echo "status $(cat "$dir/status")"
  for f in "$dir"/exports/* "$dir"/exports/csv/* "$dir"/reports/* "$dir"/reports/*/*; do
    [ -f "$f" ] || continue
    echo "${f#"$dir"/} $(unstamped "$f" | sed -e "s|$dir|DIR|g" -e "s|$work|WORK|g" | sha256sum | cut -c1-16)"
  done
  [ -z "$cut" ] || echo "stderr $(sed -e "s|$dir|DIR|g" -e "s|$work|WORK|g" "$dir/stderr" | sha256sum | cut -c1-16)"
}

run_exports() {  # BUILD DIR LOG SWITCHES...
  local programs=$1 dir=$2 log=$3 status=0
  shift 3
  rm -rf "$dir" && mkdir -p "$dir/reports" "$dir/exports"
  local input
  input=$(the_log "$dir" "$log")
  (cd "$dir" && fed "$log" "$dir/status" "$programs/tallex" --batch -I "$input" "$@" -O "$dir/reports" --csv exports/csv \
    --html exports/page.html --json - >"$dir/exports/stdout.json" 2>"$dir/stderr") || status=$?
  [ -n "$cut" ] || echo "$status" >"$dir/status"
}

check_exports() {  # NAME LOG SWITCHES...
  wanted "$1" && [ "$untraced" != only ] || return 0
  local name=$1 log="$work/$2"
  shift 2
  local dir="$work/$name"
  run_exports "$build" "$dir" "$log" "$@"
  export_digest_of "$dir" >"$dir/digest"
  if [ "${UPDATE_SAMENESS:-0}" = 1 ]; then
    if [ -n "$ref" ]; then
      # Taken in this build's folder, so that the masked paths are the same.
      mv "$dir" "$dir.new"
      run_exports "$ref" "$dir" "$log" "$@"
      export_digest_of "$dir" >"$dir.new/digest"
      rm -rf "$dir" && mv "$dir.new" "$dir"
    fi
    mkdir -p "$digests" && cp "$dir/digest" "$digests/$name"
    return
  fi
  if cmp -s "$digests/$name" "$dir/digest"; then
    echo "$name: $(grep -c '^exports' "$dir/digest") export files and $(grep -c '^reports' "$dir/digest") reports the same"
    return
  fi
  fail "$name ($*) differs from its digest:"
  diff "$digests/$name" "$dir/digest" | head -12 || true
}

run() {  # BUILD DIR LOG SWITCHES...
  local programs=$1 dir=$2 log=$3
  shift 3
  mkdir -p "$dir/reports" "$dir/cell-reports"
  local input
  input=$(the_log "$dir" "$log")
  (cd "$dir" && fed "$log" "$dir/status" "$programs/tallex" --batch --trace-screens "$dir/trace" -I "$input" "$@" -O "$dir/reports" >/dev/null 2>"$dir/stderr") || true
  (cd "$dir" && fed "$log" "$dir/cell-status" "$programs/test-programs/cell_trace" "$dir/cells" -I "$input" "$@" -O "$dir/cell-reports" >/dev/null 2>&1) || true
}

# screen N TRACE: the Nth screen (from 1) of a trace.
screen() { awk -v n="$1" 'n == s + 1 { print } /^----$/ { s++ }' "$2"; }
# cells N FRAMES: the Nth whole screen, 80 cells a line, as hexadecimal.
cells() { tail -c +$((($1 - 1) * 4000 + 1)) "$2" | head -c 4000 | od -An -v -tx1 -w160; }

# show_first_difference DIR REFDIR KIND LAST: the first screen of the block
# ending at screen LAST that differs.
show_first_difference() {
  local dir=$1 refdir=$2 kind=$3 last=$4 n
  for ((n = (last - 1) / block * block + 1; n <= last; n++)); do
    if [ "$kind" = screens ]; then
      cmp -s <(screen "$n" "$refdir/trace") <(screen "$n" "$dir/trace") && continue
      echo "first differing screen: $n (reference, then this build)"
      diff <(screen "$n" "$refdir/trace") <(screen "$n" "$dir/trace") || true
    else
      cmp -s <(cells "$n" "$refdir/cells") <(cells "$n" "$dir/cells") && continue
      echo "first differing whole screen: $n (character and attribute bytes, reference then this build)"
      diff <(cells "$n" "$refdir/cells") <(cells "$n" "$dir/cells") || true
    fi
    return
  done
}

# report_digests_of DIR: the masked reports' hashes, as digest_of gives them.
report_digests_of() {
  local f
  for f in "$1"/*; do
    [ -e "$f" ] || continue
    echo "report $(basename "$f") $(unstamped "$f" | sha256sum | cut -c1-16)"
  done
}

check_untraced() {  # NAME LOG SWITCHES...
  local name=$1 log="$work/$2" status=0
  shift 2
  local dir="$work/untraced-$name" input
  mkdir -p "$dir/reports"
  input=$(the_log "$dir" "$log")
  (cd "$dir" && fed "$log" "$dir/status" "$build/tallex" --batch -I "$input" "$@" -O "$dir/reports" >/dev/null 2>"$dir/stderr") || status=$?
  if [ -z "$cut" ] && [ "$status" -ne 0 ]; then
    fail "$name untraced ($*) ended with status $status:"
    head -5 "$dir/stderr"
    return
  fi
  local kept='^report\|^printer\|^status \|^stderr '
  if cmp -s <(grep "$kept" "$digests/$name") <(report_digests_of "$dir/reports"; printer_digest_of "$dir"; cut_digest_of "$dir"); then
    echo "$name untraced: $(grep -c '^report' "$digests/$name") reports the same"
    return
  fi
  fail "$name untraced ($*): reports differ from the digest:"
  diff <(grep "$kept" "$digests/$name") <(report_digests_of "$dir/reports"; printer_digest_of "$dir"; cut_digest_of "$dir") | head -8 || true
}

wanted() { [ -z "${SAMENESS_CASES:-}" ] || [[ " $SAMENESS_CASES " == *" $1 "* ]]; }

check_case() {  # NAME LOG SWITCHES...
  wanted "$1" || return 0
  if [ "${UPDATE_SAMENESS:-0}" != 1 ] && [ "$untraced" != never ]; then
    check_untraced "$@"
    [ "$untraced" != only ] || return 0
  fi
  local name=$1 log="$work/$2"
  shift 2
  local dir="$work/$name"
  run "$build" "$dir" "$log" "$@"
  digest_of "$dir" >"$dir/digest"
  if [ "${UPDATE_SAMENESS:-0}" = 1 ]; then
    if [ -n "$ref" ]; then
      run "$ref" "$work/ref-$name" "$log" "$@"
      digest_of "$work/ref-$name" >"$dir/digest"
    fi
    mkdir -p "$digests" && cp "$dir/digest" "$digests/$name"
    return
  fi
  if cmp -s "$digests/$name" "$dir/digest"; then
    echo "$name: $(grep '^total screens' "$dir/digest" | cut -d' ' -f3) screens and $(grep -c '^report' "$dir/digest") reports the same"
    return
  fi
  fail "$name ($*) differs from its digest:"
  diff "$digests/$name" "$dir/digest" | head -8 || true
  local kind last
  for kind in screens cells; do
    last=$(diff <(grep "^$kind" "$digests/$name") <(grep "^$kind" "$dir/digest") |
      sed -n "s/^< $kind \([0-9]*\).*/\1/p" | head -1) || true
    [ -n "$last" ] || continue
    if [ -n "$ref" ]; then
      run "$ref" "$work/ref-$name" "$log" "$@"
      show_first_difference "$dir" "$work/ref-$name" "$kind" "$last"
    elif [ "$kind" = screens ]; then
      local kept="$build/sameness-$name-screens.txt" from=$(((last - 1) / block * block + 1))
      awk -v a="$from" -v b="$last" 's + 1 >= a && s + 1 <= b { print } /^----$/ { s++ }' "$dir/trace" >"$kept"
      echo "screens $from to $last of this build kept in $kept (REF_BUILD=dir shows the first differing one)"
    fi
  done
}

check_case heavy heavy.log
check_case heavy_mono heavy.log -s mono
check_case heavy_accumulate heavy.log -a
check_case heavy_service heavy.log -e Comp -a
check_case normal normal.log
check_case normal_uploads_window normal.log -b -u
# -h: the help screen and the idle display are traced, not the --help text printed.
check_case help normal.log -h
# The first month's boxes answered, then the viewer: a list printed with F8.
viewer_keys="$(printf 'y %.0s' $(seq 437)) F1 F8 Esc F3 PgDn Esc"
check_case heavy_viewer heavy.log --keys "$viewer_keys"
check_case heavy_viewer_mono heavy.log -s mono --keys "$viewer_keys"
check_exports exports_heavy heavy-years.log
check_exports exports_heavy_accumulate heavy-years.log -a
check_exports exports_normal_by_year normal-years.log --by-year
check_exports exports_normal_range normal-years.log --from 1999-03 --to 2000-02 -e Comp
# Cut in the middle of May 1993 and of September 1998, four and eight months in.
cut="18000 TERM"
check_case cut_heavy_sigterm heavy.log
cut="12000 INT"
check_exports cut_exports_heavy_sigint heavy-years.log
cut=""
if [ "${UPDATE_SAMENESS:-0}" = 1 ]; then
  echo "sameness digests written to $digests"
  exit 0
fi
finish sameness
