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
# What bounds it: the writer thread keeps up (the queue is empty at the
# end), so SQLite's inserts cost the run nothing; what is left is the
# analysis's own (the exact ledger and its rows, about 0.08 s, what --csv
# costs too: a --csv run is 1.7x) and the commit (0.04 s: the
# checkpoint's copy of the 13 MB WAL into the archive 0.02 s, its fsyncs
# 0.016 s), which WAL writes twice by design. A larger page cache made the
# commit slower (the pages are written at the commit instead of spilled by
# the writer thread as it goes), synchronous=NORMAL changed nothing.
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
