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
#   now (four more columns a row for the exports made from the archive,
#   text bound in place, the staging without journal or sync, the months'
#   ids reckoned in the copy): plain 0.127 s, --sqlite 0.415 s: 3.26x.
# perf (call graphs by DWARF) puts 30% of the --sqlite run in finish(): the
# copy of 80,600 transfer, 3,174 abort and 8,280 accessory rows into the
# archive's tables and their month index (20%) and the WAL commit and the
# checkpoint of its 13 MB (8%); and 18% in the staging inserts. finish()
# alone costs about what the plain run does (0.12 s), so 1.5x is out of
# reach while the rows go through SQLite's B-trees and the WAL under the
# archive's write lock at the end; a staging outside SQLite (a spool file
# read back at the end) would save most of the 18% (to about 2.7x). Writing
# straight into the archive would hold its write lock for the whole run, a
# terminal run's hours included, and a second run would wait on it. What
# changed nothing measurable: foreign keys off, a larger or 64 KiB-paged
# staging cache (which took memory instead), synchronous=NORMAL.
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
awk -v p="$p" -v a="$a" 'BEGIN { printf "plain %.3f s, --sqlite %.3f s: %.2fx (before: 3.37x; target 1.5x)\n", p / 1e6, a / 1e6, a / p }'
