#!/usr/bin/env bash
# bench/archive_import.sh BUILD_DIR [ROUNDS]
# Times the import of the 1M-line bench log into a fresh SQLite archive
# (--sqlite) against the plain batch run over the same log; medians of
# ROUNDS (default 5), and their ratio. Target: 1.5x.
#
# Measured (RelWithDebInfo, 15-core machine shared with other builds), the
# medians of 7 rounds:
#   before (staged rows bound as copies, months joined row by row in the
#   copy): plain 0.129 s, --sqlite 0.434 s: 3.37x (3.5x when first measured);
#   then (four more columns a row for the exports made from the archive,
#   text bound in place, the staging without journal or sync, the months'
#   ids reckoned in the copy): plain 0.127 s, --sqlite 0.415 s: 3.26x.
#   There the rows staged and copied into the archive at the end (what a
#   terminal run still does) cost 0.135 s of copy, commit and checkpoint at the end and
#   0.155 s of staging inserts, against 0.12 s for the whole plain run.
#   now (a batch run takes the archive's write lock at the start and its
#   rows go straight into the archive's tables, inserted by a writer thread
#   fed through a bounded queue): plain 0.138 s, --sqlite 0.272 s: 1.98x;
#   and the rows' text turned from the code page and their dates made in
#   the writer thread too: plain 0.136 s, --sqlite 0.254 s: 1.87x.
#   Then (the classified events replayed beside the analysis by the event
#   relay, so that the archive's ledger and rows run in a worker thread;
#   the rows' text made there, ASCII names left as they are; SQLite
#   without its memory statistics; the events' stamps copied eight bytes
#   at a time), paired with the build before, interleaved, 15 rounds:
#   plain 0.115 s, --sqlite 0.264 s before, 0.239 s after: 2.29x -> 2.08x
#   (this script, 7 rounds: 1.8x-1.9x before and after alike; the shared
#   machine moves either by 10 %). On one processor (no threads at all):
#   0.403 s before, 0.376 s after.
# What bounds it now: not SQLite's inserts (their thread keeps up: the
# queue is empty at the end; about 270 M instructions per 200,000 lines
# against the analysis's 347 M) and not
# the archive's ledger (its relay worker is idle most of the time); what
# is left is the analysis's own share of the events (building them in
# the handlers and copying them into the relay: about 60 M instructions
# per 200,000 lines over a plain run's 286 M, 22 M of them creating the
# archive's schema once) and the commit, 0.048 s alone, 0.4x of a plain
# run: the checkpoint's copy of the 13 MB WAL into the archive and two
# fdatasyncs of 0.012 s each, which WAL and durability require. A larger
# or smaller page cache changed nothing (the commit is the checkpoint),
# synchronous=NORMAL changed nothing.
set -euo pipefail
build=$(cd "${1:?usage: bench/archive_import.sh BUILD_DIR [ROUNDS]}" && pwd)
rounds=${2:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/loggen" --profile normal --seed 42 --lines 1000000 --start-year 1989 --years 10 --transfer-share 0.2 \
  >"$work/bench.log"
micros() {
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null 2>&1 </dev/null
  end=$(date +%s%N)
  echo $(((end - start) / 1000))
}
median() { tr ' ' '\n' | grep . | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
mkdir "$work/out"
plain="" archive=""
for _ in $(seq "$rounds"); do
  plain+=" $(micros "$build/tallex" --batch -I "$work/bench.log" -O "$work/out")"
  rm -f "$work/a.db" "$work/a.db-wal" "$work/a.db-shm"
  archive+=" $(micros "$build/tallex" --batch -I "$work/bench.log" -O "$work/out" --sqlite "$work/a.db")"
done
p=$(echo "$plain" | median)
a=$(echo "$archive" | median)
awk -v p="$p" -v a="$a" 'BEGIN { printf "plain %.3f s, --sqlite %.3f s: %.2fx (staged: 3.26x; target 1.5x)\n", p / 1e6, a / 1e6, a / p }'
