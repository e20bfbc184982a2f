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
#   Then (this script, 5-7 rounds): plain 0.056 s, --sqlite 0.204 s: 3.6x
#   before; a chunk's transfers, aborts and accessories inserted up to 64
#   rows to a statement (the SQLite thread 278 M -> 203 M instructions per
#   200,000 lines): 0.182 s, 3.2x; an empty archive written with a rollback
#   journal and switched to WAL once landed (the commit 0.045-0.050 s ->
#   0.012 s: its 13 MB go into the file once, one large fdatasync instead
#   of two and no checkpoint copy): plain 0.057 s, --sqlite 0.147 s: 2.56x.
# What bounds it now: SQLite's inserts on their thread, about 1.0 G
# instructions for the 1M-line log (203 M per 200,000 lines: sqlite3_step
# 151 M, of it the b-tree inserts 41 M; sqlite3_bind_text 27 M for ~150,000
# text values, already bound in place; the months' inserts 14 M, most of it
# the deferred foreign keys' scan of the rows already in); the analysis
# waits on that thread's bounded queue, so the run is that thread plus the
# commit (0.012 s). Measured and left: foreign keys off would save 23 M
# per 200,000 lines (11 %) but needs the cascades written out by hand;
# the month_id indexes cost 33 M on the thread, and building them after
# the rows (empty tables) costs 44 M at the end, where nothing overlaps
# it: a loss; page sizes 8-64 KiB and a 64 MB cache change the
# instructions by under 3 % (64 KiB pages shortened the WAL commit, which
# the rollback journal now avoids). An import into an archive that
# already holds logs still goes through its WAL: there the commit is the
# checkpoint's copy of the import's pages and two fdatasyncs, as before.
# Then (7 rounds, three runs: plain 0.053-0.065 s, --sqlite 0.099-0.117 s:
#   2.0x, once 1.51x; paired with the build before, interleaved, 11 rounds:
#   0.135 s -> 0.115 s): the relay's records streamed into its blocks
#   around the cache (the analysis no longer claims back each line of a
#   block from the processor that read it); the archive's month calls on
#   its own worker, as the exports' are; its pages written out while the
#   import runs and a 512 KiB page cache for an empty archive (the commit
#   11.5 ms -> 2.5 ms); the keys kept by the writer instead of SQLite's
#   checks (-11 % on the inserts' thread); a chunk's rows read by SQLite
#   from a table of the connection instead of bound values (-10 %). The
#   inserts' thread is now 160 M instructions per 200,000 lines (201 M
#   before), about 90-100 ms for this log; the analysis thread, with the
#   events built and relayed, about as much; opening a new archive (its
#   schema made step by step, every ALTER re-reading it) costs 5 ms, the
#   commit and the switch to WAL 4 ms. Measured and left: larger pages
#   (slower), 256-row statements (slower), CHECKs skipped (-2.6 %). Not
#   built: coalescing SQLite's 4 KiB page writes through a VFS of our own
#   (the same 13 MB written 256 KiB at a time took 9 ms less outside
#   SQLite), since its buffered writes would have to keep every promise
#   SQLite's crash safety rests on.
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
awk -v p="$p" -v a="$a" 'BEGIN { printf "plain %.3f s, --sqlite %.3f s: %.2fx (3.6x before the batched inserts and the journal; target 1.5x)\n", p / 1e6, a / 1e6, a / p }'
