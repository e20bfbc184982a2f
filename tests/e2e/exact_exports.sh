#!/usr/bin/env bash
# The exports of a heavy log count every line, with -a or without, where
# the report's lists fill: read back with Python's csv module, SQLite's
# .import --csv and jq. A table that cannot be written mid-run keeps the
# old set; a run cut by a signal marks its open month as not whole.
set -uo pipefail
build=$(cd "${1:?BUILD_DIR}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
source "$here/report_lib.bash"
use_programs exact_exports "$build"
for tool in jq sqlite3 python3; do
  command -v "$tool" >/dev/null || { echo "exact_exports: $tool missing (tools/ensure-packages.sh installs it)"; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

expect_status() {  # wanted, actual
  [ "$2" = "$1" ] || fail "exit status $2, expected $1"
}

"$loggen" --profile heavy --lines 40000 --seed 7 --years 1 >heavy.log

case_name="plain and accumulated"
mkdir -p plain/reports acc
"$tallex" --batch --by-year -I heavy.log -O plain/reports --csv plain/csv --json plain/m.json 2>plain/err
expect_status 0 $?
(cd acc && "$tallex" --batch -a -I ../heavy.log --csv csv --json m.json 2>err)
expect_status 0 $?
# Rows against the reports: where a list filled, the report's lines are the
# first of the exported ones and the month says what it held.
python3 "$here/export_readback.py" plain/reports plain/csv plain/m.json >readback.txt || fail "$(head -5 readback.txt)"

python3 - plain acc <<'PY' || fail "sums"
import csv, json, re, sys
plain, acc = sys.argv[1:3]
def rows(d, table):
    with open(f"{d}/csv/{table}.csv", newline="", encoding="utf-8") as f:
        return list(csv.DictReader(f))
months = rows(plain, "months")
whole = rows(acc, "months")
assert len(whole) == 1, whole
# With -a the one set of figures is the sum of the months, every line counted.
for column in ("calls", "connections", "connect_seconds", "transfers", "uploads", "upload_bytes", "downloads",
               "download_bytes", "bytes", "seconds", "aborts", "accessories"):
    total = sum(int(m[column]) for m in months)
    assert int(whole[0][column]) == total, (column, whole[0][column], total)
for table, column in (("transfers", "transfers"), ("aborts", "aborts"), ("accessories", "accessories")):
    assert len(rows(acc, table)) == int(whole[0][column]), table
assert any(m["capped"] == "true" for m in months) and whole[0]["capped"] == "true"
assert [m["complete"] for m in months] == ["true"] * (len(months) - 1) + ["false"], [m["complete"] for m in months]
assert whole[0]["complete"] == "false"
# Self-describing rows: names by text, ISO 8601 times.
for r in rows(plain, "transfers"):
    assert re.fullmatch(r"\d{4}-\d\d-\d\dT\d\d:\d\d", r["time"]), r
    assert r["time"][:7] == "%04d-%02d" % (int(r["year"]), int(r["month"])) or r["time"] > "%04d-%02d" % (int(r["year"]), int(r["month"])), r
    assert r["service"] and r["number"] and not r["protocol"].isdigit(), r
# The stderr line of each list and month that filled, and no other.
expected = []
for m in months:
    for list_name, column, capacity in (("transfer", "transfers", 700), ("abort", "aborts", 500),
                                        ("accessory", "accessories", 500)):
        if int(m[column]) > int(m["report_" + column]):
            expected.append(f"tallex: {int(m['year']):04d}-{int(m['month']):02d}: {list_name} list full at "
                            f"{capacity}; the report counts no more, the exports count every line")
got = open(f"{plain}/err").read().splitlines()
assert got == expected, (got[:3], expected[:3])
PY

# The same tables through SQLite and jq.
for table in months transfers aborts accessories services numbers protocols rates; do
  rows=$(sqlite3 :memory: ".import --csv plain/csv/$table.csv t" "select count(*) from t;")
  [ "$rows" = "$(($(wc -l <"plain/csv/$table.csv") - 1))" ] || fail "sqlite reads $rows rows of $table.csv"
done
sum_sql=$(sqlite3 :memory: ".import --csv plain/csv/months.csv t" "select sum(transfers) from t;")
jq_rows=$(jq -s '[.[] | select(.record == "transfer")] | length' plain/m.json)
jq_sum=$(jq -s '[.[] | select(.record == "month") | .totals.transfers] | add' plain/m.json)
[ "$sum_sql" = "$jq_rows" ] && [ "$jq_rows" = "$jq_sum" ] || fail "transfers: sqlite $sum_sql, jq rows $jq_rows, jq sum $jq_sum"
[ "$(jq -r 'select(.record == "abort") | .service' plain/m.json | grep -c '^null$')" = 0 ] || fail "an abort without its service"

case_name="service and number lists that fill"
# January dials 501 numbers (the report's number list takes 500), February
# 501 services (its service list takes 500), March exactly 500 numbers and
# services: full, but nothing dropped.
python3 - >lists.log <<'PY'
def connect(month, service, number):
    print(f"{month:02d}/02/90 10:00:00CONNECT: {service:<20}  2400 baud COM1 {number}\r")
for i in range(501):
    connect(1, "ONE SERVICE", f"555-{i:04d}")
for i in range(501):
    connect(2, f"SERVICE {i:03d}", "555-0000")
for i in range(500):
    connect(3, f"SERVICE {i:03d}", f"555-{i:04d}")
PY
mkdir -p lists
(cd lists && "$tallex" --batch -I ../lists.log --csv csv 2>err)
expect_status 0 $?
[ "$(cut -d, -f1-6,7 lists/csv/months.csv | tail -n +2 | tr '\n' ' ')" = \
  "1990,1,true,true,1,501,501 1990,2,true,true,501,1,501 1990,3,false,false,500,500,500 " ] ||
  fail "months: $(cut -d, -f1-7 lists/csv/months.csv | tr '\n' ' ')"
[ "$(cat lists/err)" = "tallex: 1990-01: number list full at 500; the report counts no more, the exports count every line
tallex: 1990-02: service list full at 500; the report counts no more, the exports count every line" ] ||
  fail "stderr: $(cat lists/err)"

case_name="a table that cannot be written mid-run"
mkdir -p full
cp -r plain/csv full/csv
old=$(cat full/csv/*.csv | cksum)
# Past 300 KB a write fails (File too large): the long tables fill it first.
(trap '' XFSZ; ulimit -f 300; cd full && exec "$tallex" --batch -I ../heavy.log --csv csv 2>err)
expect_status 1 $?
grep -q "cannot write export csv/.*\.csv: File too large" full/err || fail "stderr: $(head -2 full/err)"
[ "$(cat full/csv/*.csv | cksum)" = "$old" ] || fail "the old set did not stay whole"
[ -z "$(find full -name '.tallex-*')" ] || fail "temporaries left: $(find full -name '.tallex-*')"

case_name="a file size limit the run does not ignore"
mkdir -p limited
cp -r plain/csv limited/csv
# Its signal ends the run whichever thread writes past it, as when every
# write was made in line: nothing is told, the old set stays.
(ulimit -f 300; cd limited && exec "$tallex" --batch -I ../heavy.log --csv csv 2>err)
expect_status 153 $?
[ ! -s limited/err ] || ! grep -q "cannot write" limited/err || fail "stderr: $(grep "cannot write" limited/err | head -2)"
[ "$(cat limited/csv/*.csv | cksum)" = "$old" ] || fail "the old set did not stay whole"

case_name="list-full lines told while the log stalls"
mkdir -p stalled
# Every month finished before the stall is told while the pipe has nothing
# more, not when the next month ends.
last=$(head -n 12000 heavy.log | cut -c1-2 | tr ' ' 0 | tail -n 1)
awk -F': ' -v last="$last" '{ split($2, m, "-"); if (m[2] < last) print }' plain/err >stalled.expected
[ -s stalled.expected ] || fail "no list filled before the stall"
mkfifo stalled.fifo
feed_then_stall 12000 heavy.log stall-producer.pid >stalled.fifo 2>/dev/null &
(cd stalled && exec "$tallex" --batch -I - --csv csv 2>err) <stalled.fifo &
pid=$!
for _ in $(seq 1 400); do
  [ -s stall-producer.pid ] && cmp -s stalled.expected stalled/err && break
  sleep 0.05
done
cmp -s stalled.expected stalled/err || fail "told during the stall: $(diff stalled.expected stalled/err | head -3)"
kill "$(cat stall-producer.pid)" 2>/dev/null
wait "$pid"
expect_status 0 $?

case_name="cut by a signal"
mkdir -p killed
# The signal comes once a month is finished, while the pipe has nothing more.
mkfifo killed.fifo
feed_then_stall 12000 heavy.log producer.pid >killed.fifo 2>/dev/null &
(cd killed && exec "$tallex" --batch -I - --csv csv --json m.json 2>/dev/null) <killed.fifo &
pid=$!
for _ in $(seq 1 600); do
  [ "$(count_reports killed)" -ge 2 ] && [ -s producer.pid ] && break
  sleep 0.05
done
kill -TERM "$pid" 2>/dev/null
for _ in $(seq 1 600); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
kill "$(cat producer.pid)" 2>/dev/null
wait "$pid"
expect_status 143 $?
complete=$(jq -r 'select(.record == "month") | .totals.complete' killed/m.json | tr '\n' ' ')
[[ "$complete" =~ ^(true )+false\ $ ]] || fail "complete: $complete"
[ "$(cut -d, -f3 killed/csv/months.csv | tail -n 1)" = false ] || fail "months.csv: $(tail -n 1 killed/csv/months.csv)"

finish exact_exports
