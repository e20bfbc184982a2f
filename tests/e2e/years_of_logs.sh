#!/usr/bin/env bash
# Logs of many years through the batch program: report folders per year, a
# month range inside and across years, gzip logs (whole and cut), logs on a
# pipe, and the CSV and JSON exports read back against the reports.
#   bash years_of_logs.sh BUILD_DIR SOURCE_DIR
set -uo pipefail
build=$(cd "${1:?BUILD_DIR}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
source "$here/report_lib.bash"
use_programs years_of_logs "$build"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

expect_status() {  # wanted, actual
  [ "$2" -eq "$1" ] || fail "exit status $2, not $1"
}

# The names of the files under DIR, one per line, relative to it.
tree_of() { (cd "$1" && find . -type f | sort); }

# Two decades, 1989 to 2008.
"$loggen" --seed 11 --lines 40000 --start-year 1989 --years 20 >decade.log

case_name="flat run"
mkdir flat
"$tallex" --batch -I decade.log -O flat 2>/dev/null
expect_status 0 $?

case_name="year folders"
mkdir years
"$tallex" --batch --by-year -I decade.log -O years 2>/dev/null
expect_status 0 $?
[ "$(ls years | tr '\n' ' ')" = "$(seq -s ' ' 1989 2008) " ] || fail "folders: $(ls years | tr '\n' ' ')"
for year in $(seq 1989 2008); do
  [ "$(count_reports "years/$year")" -eq 12 ] || fail "$year has $(count_reports "years/$year") reports"
done
# Without the option the months of the years ending in the same digit share
# one file, in year order: the year folders split exactly that.
for name in $(ls flat); do
  digit=${name:8:1}
  cat years/19?$digit/"$name" years/20?$digit/"$name" 2>/dev/null >joined
  cmp -s <(unstamped joined) <(unstamped "flat/$name") || fail "$name is not the year folders' reports put together"
done

# A run with --from/--to is a run over the log without the lines outside.
lines_between() {  # first last (YYYYMM): the lines dated within, from decade.log
  awk -v first="$1" -v last="$2" '{
    y = substr($0, 7, 2) + 0; y += (y >= 80) ? 1900 : 2000
    m = y * 100 + substr($0, 1, 2)
    if (m >= first && m <= last) print
  }' decade.log
}
range_case() {  # name from to first last
  case_name=$1
  mkdir -p "range-$1" "cut-$1"
  local range=()
  [ -z "$2" ] || range+=(--from "$2")
  [ -z "$3" ] || range+=(--to "$3")
  "$tallex" --batch "${range[@]}" -I decade.log -O "range-$1" 2>/dev/null
  expect_status 0 $?
  lines_between "$4" "$5" >"cut-$1.log"
  "$tallex" --batch -I "cut-$1.log" -O "cut-$1" 2>/dev/null
  [ "$(ls "range-$1" | tr '\n' ' ')" = "$(ls "cut-$1" | tr '\n' ' ')" ] ||
    fail "reports $(ls "range-$1" | tr '\n' ' '), wanted $(ls "cut-$1" | tr '\n' ' ')"
  [ "$(count_reports "range-$1")" -gt 0 ] || fail "no reports"
  local name
  for name in $(ls "cut-$1"); do
    same_report "range-$1/$name" "cut-$1/$name" || fail "$name differs from the run over the lines in range"
  done
}
range_case inside-a-year 1993-03 1993-06 199303 199306
range_case across-years 1999-11 2000-02 199911 200002
range_case open-start "" 1989-04 0 198904
range_case open-end 2008-10 "" 200810 999999

case_name="bad month"
mkdir bad
"$tallex" --batch --from 1999-13 -I decade.log -O bad 2>err.txt
expect_status 2 $?
grep -q "YYYY-MM" err.txt || fail "no word of the wanted form: $(cat err.txt)"
[ "$(count_reports bad)" -eq 0 ] || fail "reports written"

# Gzip and pipes, on two years.
"$loggen" --seed 12 --lines 8000 --start-year 1996 --years 2 >two.log
gzip -c two.log >two.log.gz
mkdir plain
"$tallex" --batch -I two.log -O plain 2>/dev/null
months=$(reports_in_order plain)
same_reports() {  # dir: every report of the plain run, the same
  local name
  [ "$(count_reports "$1")" -eq "$(count_reports plain)" ] || fail "$(count_reports "$1") reports"
  for name in $months; do same_report "$1/$name" "plain/$name" || fail "$name differs"; done
}
input_case() {  # name, then the command that feeds -I (file or -)
  case_name=$1
  mkdir "$1"
  shift
  "$@"
  expect_status 0 $?
  same_reports "$case_name"
}
input_case gzip-file "$tallex" --batch -I two.log.gz -O gzip-file
input_case plain-pipe sh -c "cat two.log | '$tallex' --batch -I - -O plain-pipe"
input_case gzip-pipe sh -c "cat two.log.gz | '$tallex' --batch -I - -O gzip-pipe"
input_case redirected sh -c "'$tallex' --batch -I - -O redirected <two.log.gz"

for how in file pipe; do
  case_name="cut gzip $how"
  mkdir "cut-$how"
  head -c $(($(stat -c %s two.log.gz) / 2)) two.log.gz >cut.gz
  if [ "$how" = file ]; then
    "$tallex" --batch -I cut.gz -O "cut-$how" 2>err.txt
  else
    "$tallex" --batch -I - -O "cut-$how" <cut.gz 2>err.txt
  fi
  expect_status 1 $?
  grep -q "cannot read input file" err.txt || fail "no word of the read error: $(cat err.txt)"
  # What was read is reported: every month before the cut one is whole.
  written=$(reports_in_order "cut-$how")
  n=$(echo "$written" | wc -l)
  [ "$n" -gt 3 ] && [ "$n" -lt "$(count_reports plain)" ] || fail "$n reports"
  for name in $(echo "$written" | head -n $((n - 1))); do
    same_report "cut-$how/$name" "plain/$name" || fail "$name differs"
  done
done

# Exports read back against the reports of the same run, with filters.
export_case() {  # name, switches...
  case_name="export $1"
  local dir="export-$1"
  shift
  mkdir -p "$dir/reports"
  "$tallex" --batch --by-year "$@" -I decade.log -O "$dir/reports" --csv "$dir/csv" --json "$dir/months.json" 2>/dev/null
  expect_status 0 $?
  python3 "$here/export_readback.py" "$dir/reports" "$dir/csv" "$dir/months.json" >"$dir/readback.txt" ||
    fail "$(head -5 "$dir/readback.txt")"
  [ -z "$(find "$dir" -name '.tallex-*')" ] || fail "temporaries left: $(find "$dir" -name '.tallex-*')"
}
export_case plain
export_case downloads -D
export_case uploads-of-a-protocol -U -P ZMODEM
export_case one-service -E CompuServe
export_case accumulated -A
export_case accumulated-downloads -A -D

case_name="json on stdout"
"$tallex" --batch --json - -I decade.log -O flat >stdout.json 2>/dev/null
expect_status 0 $?
cmp -s stdout.json export-plain/months.json || fail "differs from the file the plain export wrote"

# A run cut short by a signal leaves whole files for the months it finished.
case_name="interrupted export"
mkdir -p interrupted
# The signal comes once a month is finished, while the pipe has nothing more.
mkfifo interrupted.fifo
feed_then_stall 4000 two.log producer.pid >interrupted.fifo 2>/dev/null &
"$tallex" --batch -I - -O interrupted --csv interrupted/csv 2>/dev/null <interrupted.fifo &
pid=$!
for _ in $(seq 1 600); do
  [ "$(count_reports interrupted)" -ge 1 ] && [ -s producer.pid ] && break
  sleep 0.05
done
kill -TERM "$pid" 2>/dev/null
for _ in $(seq 1 600); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
kill "$(cat producer.pid)" 2>/dev/null
wait "$pid"
expect_status 143 $?
[ -f interrupted/csv/months.csv ] || fail "no months.csv"
[ -z "$(find interrupted -name '.tallex-*')" ] || fail "temporaries left"
rows=$(($(wc -l <interrupted/csv/months.csv) - 1))
[ "$rows" -eq "$(count_reports interrupted)" ] || fail "$rows month rows for $(count_reports interrupted) reports"
[ "$(tail -c 1 interrupted/csv/transfers.csv | od -An -c | tr -d ' ')" = '\n' ] || fail "transfers.csv ends within a row"

finish years_of_logs
