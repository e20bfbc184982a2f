#!/usr/bin/env bash
# The SQLite archive as a user meets it, through tallex and the sqlite3 tool:
# imports (one log, the same again, a grown copy, a second log), a run killed
# mid-import, two imports at once, files that are no archive, the exact
# counts with -a, and the exports made from the archive alone.
#   bash sqlite_archive.sh BUILD_DIR SOURCE_DIR
set -uo pipefail
build=$(cd "${1:?BUILD_DIR}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
source "$here/report_lib.bash"
use_programs sqlite_archive "$build"
command -v sqlite3 >/dev/null || { echo "sqlite_archive: the sqlite3 tool is not installed"; exit 1; }

work=$(mktemp -d)
pids=()
trap 'for pid in "${pids[@]}"; do kill -9 "$pid" 2>/dev/null; done; rm -rf "$work"' EXIT
cd "$work" || exit 1

expect_status() {  # wanted, actual, stderr file
  [ "$2" -eq "$1" ] || fail "exit status $2, not $1: $(head -c 300 "${3:-/dev/null}")"
}
q() { sqlite3 -batch -noheader "$@"; }  # archive, SQL
# What an import leaves, without the ids and the time it was made.
content() {
  q "$1" "SELECT name, size, first_line, lines_read, length(head) FROM logs ORDER BY name;
          SELECT l.name, m.sequence, m.year, m.month, m.complete, m.calls, m.connections, m.connect_seconds,
                 m.transfers, m.bytes, m.seconds, m.aborts, m.accessories, m.report_transfers, m.capped
            FROM months m JOIN logs l ON l.id = m.log_id ORDER BY l.name, m.sequence;
          SELECT count(*), sum(bytes), sum(seconds) FROM transfers;
          SELECT count(*) FROM aborts; SELECT count(*) FROM accessories;
          SELECT count(*), sum(connections) FROM services; SELECT count(*) FROM numbers;"
}
import() {  # archive, log, then options; the status is returned, stderr in $work/err
  local archive=$1 log=$2
  shift 2
  "$tallex" --batch -I "$log" -O out --sqlite "$archive" "$@" </dev/null >/dev/null 2>err
}
mkdir out

"$loggen" --seed 5 --lines 30000 --start-year 1995 --years 3 >one.log
"$loggen" --seed 6 --lines 20000 --start-year 1997 --years 2 >two.log
head -n 12000 one.log >short.log

case_name="one log"
import a.db one.log
expect_status 0 $? err
[ "$(q a.db 'SELECT count(*) FROM logs')" = 1 ] || fail "logs: $(q a.db 'SELECT count(*) FROM logs')"
[ "$(q a.db 'SELECT name, size, lines_read FROM logs')" = "one.log|$(wc -c <one.log)|30000" ] ||
  fail "the log: $(q a.db 'SELECT name, size, lines_read FROM logs')"
[ "$(q a.db 'SELECT first_line FROM logs')" = "$(head -n 1 one.log | tr -d '\r')" ] || fail "first line"
[ "$(q a.db 'SELECT count(*) FROM months')" = 36 ] || fail "months: $(q a.db 'SELECT count(*) FROM months')"
[ "$(q a.db 'SELECT group_concat(complete, "") FROM (SELECT complete FROM months ORDER BY sequence)')" = \
  "$(printf '1%.0s' $(seq 35))0" ] || fail "only the last month is open"
[ "$(q a.db 'SELECT sum(transfers) FROM months')" = "$(q a.db 'SELECT count(*) FROM transfers')" ] ||
  fail "transfers counted $(q a.db 'SELECT sum(transfers) FROM months'), rows $(q a.db 'SELECT count(*) FROM transfers')"
[ "$(q a.db 'SELECT sum(aborts) FROM months')" = "$(q a.db 'SELECT count(*) FROM aborts')" ] || fail "abort rows"
[ "$(q a.db 'PRAGMA user_version')" -ge 1 ] || fail "no schema version"
# A query of the manual's, as a user types it.
[ "$(q a.db 'SELECT year, bytes FROM years ORDER BY year' | wc -l)" = 3 ] || fail "the years view"
content a.db >one.content

case_name="the same log again"
import a.db one.log
expect_status 0 $? err
content a.db | cmp -s - one.content || fail "the archive changed"
[ ! -s err ] || fail "stderr: $(cat err)"

case_name="a grown copy replaces its shorter self"
import g.db short.log
expect_status 0 $? err
[ "$(q g.db 'SELECT count(*) FROM months WHERE complete = 0 AND year = 1995 AND month = 1')" = 0 ] ||
  fail "the short log's months: $(q g.db 'SELECT count(*) FROM months')"
cp one.log grown.log
import g.db grown.log
expect_status 0 $? err
[ "$(q g.db 'SELECT name FROM logs')" = grown.log ] || fail "logs: $(q g.db 'SELECT name FROM logs')"
[ "$(content g.db | sed 's/^grown\.log/one.log/')" = "$(cat one.content)" ] || fail "not the import of the whole log"

case_name="a second log adds, its overlap told"
cp a.db two.db
import two.db two.log
expect_status 0 $? err
[ "$(q two.db 'SELECT count(*) FROM logs')" = 2 ] || fail "logs: $(q two.db 'SELECT count(*) FROM logs')"
grep -q '^tallex: 1997-01: also in the archive from one.log' err || fail "no overlap told: $(head -3 err)"
[ "$(grep -c 'also in the archive' err)" = 12 ] || fail "overlaps told: $(grep -c 'also in the archive' err)"
[ "$(q two.db 'SELECT logs FROM month_totals WHERE year = 1997 AND month = 5')" = 2 ] || fail "month_totals"

case_name="the exact counts with -a"
import all.db one.log -a
expect_status 0 $? err
# The report's lists fill once for the whole run with -A: only its own counts differ.
# The rows by their month's place in the log, not by the ids an import happened to take.
exact="SELECT sequence, year, month, complete, calls, connections, connect_seconds, transfers, uploads, bytes,
        seconds, aborts, accessories, services, numbers, efficiency FROM months ORDER BY sequence;"
for table in services numbers protocols rates transfers aborts accessories; do
  columns=$(q a.db "SELECT group_concat('r.' || name) FROM pragma_table_info('$table')
                    WHERE name NOT IN ('id', 'month_id')")
  exact+="SELECT m.sequence, $columns FROM $table r JOIN months m ON m.id = r.month_id ORDER BY r.id;"
done
[ "$(q all.db "$exact")" = "$(q a.db "$exact")" ] || fail "-a changed the archive's exact counts"
[ "$(q all.db 'SELECT sum(report_transfers) FROM months')" = 700 ] || fail "the report's transfers with -a"
[ "$(q all.db 'SELECT count(*) FROM months WHERE capped = 1')" -gt 0 ] || fail "no month capped with -a"

case_name="archive is the log"
cp one.log same.log
"$tallex" --batch -I same.log -O out --sqlite same.log </dev/null >/dev/null 2>err
status=$?
[ "$status" -ne 0 ] || fail "status 0"
cmp -s same.log one.log || fail "the log was changed"

case_name="not an archive"
printf 'a text file\n' >text.db
cp text.db text.before
import text.db one.log
expect_status 1 $? err
cmp -s text.db text.before || fail "the text file was changed"
grep -q 'text.db is not an SQLite database' err || fail "stderr: $(cat err)"

case_name="a newer archive"
q newer.db "PRAGMA application_id = $((0x54414c58)); PRAGMA user_version = 99; CREATE TABLE later (x);"
cp newer.db newer.before
import newer.db one.log
expect_status 1 $? err
cmp -s newer.db newer.before || fail "the newer archive was changed"
grep -q 'newer than this tallex knows' err || fail "stderr: $(cat err)"

# Batch runs hold the archive's write lock from start to end: each waits
# for the one before. The same log twice at once lands once.
case_name="two imports at once"
"$tallex" --batch -I one.log -O out --sqlite both.db </dev/null >/dev/null 2>err.1 &
first=$!
"$tallex" --batch -I two.log -O out --sqlite both.db </dev/null >/dev/null 2>err.2 &
second=$!
"$tallex" --batch -I two.log -O out --sqlite both.db </dev/null >/dev/null 2>err.3 &
third=$!
pids+=("$first" "$second" "$third")
wait "$first"
expect_status 0 $? err.1
wait "$second"
expect_status 0 $? err.2
wait "$third"
expect_status 0 $? err.3
[ "$(q both.db 'SELECT group_concat(name) FROM (SELECT name FROM logs ORDER BY name)')" = "one.log,two.log" ] ||
  fail "logs: $(q both.db 'SELECT name FROM logs')"
[ "$(q both.db 'SELECT count(*) FROM months')" = 60 ] || fail "months: $(q both.db 'SELECT count(*) FROM months')"
[ "$(q both.db 'PRAGMA integrity_check')" = ok ] || fail "integrity"

# SIGKILL inside the run: the log stalls in a pipe halfway, after three
# months' reports, so the run is surely writing rows when it is killed,
# and holds the archive's write lock. Another import that waits for the
# lock meanwhile goes on once the killed run is gone.
case_name=sigkill
cp two.db killed.db
mkdir killed-out waiting-out
mkfifo kill.fifo
{ head -n 15000 one.log; exec sleep 600; } >kill.fifo &
feeder=$!
"$tallex" --batch -I - -O killed-out --sqlite killed.db <kill.fifo >/dev/null 2>err &
pid=$!
pids+=("$feeder" "$pid")
for _ in $(seq 1 12000); do
  [ "$(find killed-out -name 'STATS.*' | wc -l)" -ge 3 ] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.005
done
"$tallex" --batch -I two.log -O waiting-out --sqlite killed.db </dev/null >/dev/null 2>err.waiting &
waiting=$!
pids+=("$waiting")
# Once it has the archive open, it waits for the lock: no report yet.
for _ in $(seq 1 12000); do
  ls -l "/proc/$waiting/fd" 2>/dev/null | grep -q 'killed\.db$' && break
  kill -0 "$waiting" 2>/dev/null || break
  sleep 0.005
done
[ -z "$(ls waiting-out)" ] || fail "the second import did not wait for the lock"
if kill -9 "$pid" 2>/dev/null; then
  wait "$pid" 2>/dev/null
  kill "$feeder" 2>/dev/null
  wait "$feeder" 2>/dev/null
  wait "$waiting"
  expect_status 0 $? err.waiting
  # two.log again: it replaced itself, and the archive is what it was.
  content killed.db | cmp -s - <(content two.db) || fail "the archive changed"
  [ "$(q killed.db 'PRAGMA integrity_check')" = ok ] || fail "integrity"
else
  fail "the run ended before it was killed"
fi

# SIGTERM: the run ends as cut runs do, and the archive is as it was.
case_name=sigterm
cp two.db cut.db
q cut.db .dump >cut.before
{ head -n 15000 one.log; exec sleep 600; } >kill.fifo &
feeder=$!
rm -rf killed-out && mkdir killed-out
"$tallex" --batch -I - -O killed-out --sqlite cut.db <kill.fifo >/dev/null 2>err &
pid=$!
pids+=("$feeder" "$pid")
for _ in $(seq 1 12000); do
  [ "$(find killed-out -name 'STATS.*' | wc -l)" -ge 3 ] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.005
done
kill -TERM "$pid"
wait "$pid"
expect_status 143 $? err
kill "$feeder" 2>/dev/null
wait "$feeder" 2>/dev/null
q cut.db .dump | cmp -s - cut.before || fail "the archive changed"

# The exports made from the archive alone are the log's own, byte for byte,
# on a log whose lists fill: an archive imported with -a or without gives
# the exports of a run over the log without -a, and with -a those of an -a
# run. The page differs only in the name it shows (the log's, the archive's).
case_name="exports from the archive"
"$loggen" --profile heavy --lines 60000 --years 2 >heavy.log
mkdir heavy-out heavy-out-a
"$tallex" --batch -I heavy.log -O heavy-out --sqlite heavy.db --csv log-csv --json log.json --html log.html \
  </dev/null >/dev/null 2>err
expect_status 0 $? err
"$tallex" --batch -a -I heavy.log -O heavy-out-a --sqlite heavy-a.db --csv log-a-csv --json log-a.json \
  --html log-a.html </dev/null >/dev/null 2>err
expect_status 0 $? err
grep -q 'list full at' err || fail "the heavy log fills no list"
named() { sed 's/heavy\.log/NAME/g; s/heavy\(-a\)\{0,1\}\.db/NAME/g' "$1"; }
for db in heavy.db heavy-a.db; do
  for a in "" -a; do
    out="arch-$db$a"
    "$tallex" --batch $a --from-sqlite "$db" --csv "$out-csv" --json "$out.json" --html "$out.html" \
      </dev/null >/dev/null 2>err
    expect_status 0 $? err
    diff -r "log$a-csv" "$out-csv" >/dev/null || fail "$db ${a:-without -a}: the CSV set differs"
    cmp -s "log$a.json" "$out.json" || fail "$db ${a:-without -a}: the JSON differs"
  done
done
# The page links the reports its import wrote, as the run's own page does.
cmp -s <(named log.html) <(named arch-heavy.db.html) || fail "the page differs"
cmp -s <(named log-a.html) <(named arch-heavy-a.db-a.html) || fail "the -a page differs"
# --from and --to take the archive's months in the range, whole.
"$tallex" --batch --from-sqlite heavy.db --csv range-csv --json range.json --from 1990-06 --to 1991-03 \
  </dev/null >/dev/null 2>err
expect_status 0 $? err
in_range='NR == 1 || ($1 * 100 + $2 >= 199006 && $1 * 100 + $2 <= 199103)'
for table in log-csv/*.csv; do
  cmp -s <(awk -F, "$in_range" "$table") "range-csv/${table#log-csv/}" || fail "the range's ${table#log-csv/}"
done
jq_range='select(.year * 100 + .month >= 199006 and .year * 100 + .month <= 199103)'
cmp -s <(jq -c "$jq_range" log.json) <(jq -c . range.json) || fail "the range's JSON"

# Names in the log's code page (every other line, so that a row's room
# holds one kind of name, then the other) reach the archive as UTF-8, and
# the exports made from it are the log's own.
case_name="names in the code page"
sed $'1~2 s/\\.ZIP/.Z\x8eP/; 1~2 s/CompuServe/Compu\x99erve/; 1~2 s/Phone Directory/Phone Dir\x82ctory/' heavy.log >cp437.log
mkdir cp437-out
"$tallex" --batch -I cp437.log -O cp437-out --sqlite cp437.db --csv cp437-csv --json cp437.json \
  </dev/null >/dev/null 2>err
expect_status 0 $? err
[ "$(q cp437.db "SELECT count(*) > 0 FROM transfers WHERE file LIKE '%.ZÄP' AND service = 'CompuÖerve'")" = 1 ] ||
  fail "no transfer names its file and service in UTF-8"
[ "$(q cp437.db "SELECT count(*) > 0 FROM transfers WHERE file LIKE '%.ZIP'")" = 1 ] || fail "no ASCII file left"
[ "$(q cp437.db "SELECT count(*) > 0 FROM accessories WHERE name = 'Phone Diréctory'")" = 1 ] ||
  fail "no accessory names itself in UTF-8"
"$tallex" --batch --from-sqlite cp437.db --csv cp437-arch-csv --json cp437-arch.json </dev/null >/dev/null 2>err
expect_status 0 $? err
diff -r cp437-csv cp437-arch-csv >/dev/null || fail "the CSV set from the archive differs"
cmp -s cp437.json cp437-arch.json || fail "the JSON from the archive differs"

# The same month from two logs comes once, summed as the month_totals view
# sums it: its counts added, its rows one log's after the other's, whole
# only when both logs went past it.
case_name="a month of two logs"
"$tallex" --batch -I one.log -O out --json one.json </dev/null >/dev/null 2>err
expect_status 0 $? err
"$tallex" --batch -I two.log -O out --json two-own.json </dev/null >/dev/null 2>err
expect_status 0 $? err
"$tallex" --batch --from-sqlite two.db --json two.json </dev/null >/dev/null 2>err
expect_status 0 $? err
[ "$(jq -c 'select(.record == "month")' two.json | wc -l)" = 48 ] || fail "months of two logs"
month_of() {  # year, month, then JSON files
  local y=$1 m=$2
  shift 2
  jq -c "select(.record == \"month\" and .year == $y and .month == $m) | .totals" "$@"
}
for ym in "1997 5" "1997 12"; do
  set -- $ym
  summed=$(month_of "$1" "$2" two.json | jq -c '[.calls, .connections, .connect_seconds, .transfers, .bytes,
    .aborts, .accessories, .complete]')
  own=$(month_of "$1" "$2" one.json two-own.json | jq -s -c '[(map(.calls) | add), (map(.connections) | add),
    (map(.connect_seconds) | add), (map(.transfers) | add), (map(.bytes) | add), (map(.aborts) | add),
    (map(.accessories) | add), (map(.complete) | all)]')
  [ "$summed" = "$own" ] || fail "$1-$2 summed $summed, the logs' own $own"
  [ "$(month_of "$1" "$2" two.json | jq .transfers)" = \
    "$(q two.db "SELECT transfers FROM month_totals WHERE year = $1 AND month = $2")" ] || fail "$1-$2: month_totals"
done
rows='select(.record != "month" and .year == 1997 and .month == 5)'
cmp -s <(jq -c "$rows" two.json) <(jq -c "$rows" one.json two-own.json) || fail "the rows of 1997-05"
[ "$(month_of 1997 12 two.json | jq .complete)" = false ] || fail "1997-12 is open at one.log's end"
"$tallex" --batch --from-sqlite text.db --json x.json </dev/null >/dev/null 2>err
expect_status 1 $? err
"$tallex" --batch --from-sqlite a.db </dev/null >/dev/null 2>err
expect_status 2 $? err

# A month whose number list fills (501 numbers) but no other list is
# capped in the archive, as in the log's own exports.
case_name="a full number list"
{
  printf '03/01/95 08:00:00COM-AND loaded\r\n'
  for i in $(seq 1 501); do
    printf '03/01/95 09:%02d:00CONNECT: %-20s  2400 COM1 555-%04d\r\n' $((i % 60)) "NUMBERS BBS" "$i"
    printf '03/01/95 09:%02d:30DISCONNECT (00:00:30)\r\n' $((i % 60))
  done
  printf '04/01/95 08:00:00COM-AND loaded\r\n'
} >numbers.log
"$tallex" --batch -I numbers.log -O out --sqlite numbers.db --json numbers-own.json </dev/null >/dev/null 2>err
expect_status 0 $? err
[ "$(month_of 1995 3 numbers-own.json | jq .capped)" = true ] || fail "the log's own export is not capped"
[ "$(q numbers.db "SELECT capped FROM months WHERE year = 1995 AND month = 3")" = 1 ] || fail "the archive's month is not capped"

finish sqlite_archive
