#!/usr/bin/env bash
# bench/archive_import.sh BUILD_DIR [ROUNDS]
# Times the import of the 1M-line bench log into a fresh SQLite archive
# (--sqlite) against the plain batch run over the same log; medians of
# ROUNDS (default 5), and their ratio. Target: 1.5x.
#
# Measured (RelWithDebInfo, 15-core machine shared with other builds):
#   plain 0.11 s, with --sqlite 0.39-0.40 s: 3.5-3.6x. Of the 0.29 s the archive adds,
#   about 0.135 s is finish() (the staged rows copied into the archive under
#   its write lock, the WAL commit) and 0.155 s the staging of 80,600
#   transfer, 3,174 abort and 8,280 accessory rows (about 1.7 us a row:
#   UTF-8 names, ISO dates, six text binds, the insert). A synchronous=NORMAL
#   archive and a larger staging cache changed nothing measurable. Writing
#   straight into the archive would save most of the copy (to about 2.4x) but
#   would hold the archive's write lock for the whole run, a terminal run's
#   hours included, and a second run would wait on it; the staging keeps
#   the lock to the end of the run.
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
awk -v p="$p" -v a="$a" 'BEGIN { printf "plain %.3f s, --sqlite %.3f s: %.2fx (target 1.5x)\n", p / 1e6, a / 1e6, a / p }'
