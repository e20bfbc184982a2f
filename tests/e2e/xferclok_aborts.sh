#!/usr/bin/env bash
# A failed transfer command, timed by XFERCLOK, is read by TALLEX as an
# aborted transfer: in the report's Transfer Aborts section and in the
# processing screen's abort counts, never as a transfer. One command exits
# with a status of its own, one is killed by a signal from outside (as a
# transfer program cut off by the system), and one succeeds beside them.
#   bash xferclok_aborts.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:?BUILD_DIR}" && pwd)
xferclok=$build/xferclok
for program in xferclok tallex; do
  [ -x "$build/$program" ] || { echo "FAIL: $program not built"; exit 1; }
done
work=$(mktemp -d)
killed=""
cleanup() {
  [ -z "$killed" ] || kill -9 "$killed" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work"
export TZ=UTC TIMLOG=$work/timing.log
fail() { echo "FAIL: $*"; exit 1; }

head -c 4800 /dev/zero >GOOD.ZIP
head -c 1000 /dev/zero >PART.ZIP

status=0
"$xferclok" Dnl PART.ZIP 9600 ZMODEM "head -c 500 /dev/zero >>PART.ZIP; exit 3" </dev/null >/dev/null 2>err1.txt ||
  status=$?
[ "$status" = 3 ] || fail "the failed command: exit status $status, not 3"

# The command's own process, killed from outside; XFERCLOK passed no signal on.
rm -f command.pid
"$xferclok" Upl PART.ZIP 9600 ZMODEM "echo \$\$ >command.pid; exec sleep 60" </dev/null >/dev/null 2>err2.txt &
timer=$!
for _ in $(seq 600); do [ -s command.pid ] && break; sleep 0.05; done
[ -s command.pid ] || fail "the command did not start"
killed=$(cat command.pid)
kill -KILL "$killed"
status=0
wait "$timer" || status=$?
[ "$status" = 137 ] || fail "the killed command: exit status $status, not 137"

"$xferclok" Upl GOOD.ZIP 9600 ZMODEM "true" </dev/null >/dev/null 2>err3.txt || fail "the good command: exit status $?"

[ "$(wc -l <"$TIMLOG")" = 3 ] || fail "not three lines: $(cat -A "$TIMLOG")"
for n in 1 2; do
  line=$(sed -n "${n}p" "$TIMLOG")
  [ "${line:34}" = $'COM-AND error     0         ZMODEM  \r' ] || fail "line $n is no abort: $(cat -A <<<"$line")"
done

date8=$(head -c 8 "$TIMLOG")
{
  printf '%s 14:00:  COM-AND loaded\r\n' "$date8"
  printf '%s 14:00:  CONNECT: %-20s  9600 COM1 5551234\r\n' "$date8" "TEST BBS"
  cat "$TIMLOG"
  printf '%s 14:30:  DISCONNECT (00:30:00)\r\n' "$date8"
  printf '%s 14:31:  COM-AND exited\r\n' "$date8"
} >COM-AND.LOG
mkdir reports
timeout 60 "$build/tallex" --batch --trace-screens trace.txt -I COM-AND.LOG -O reports </dev/null >tallex.out 2>&1 ||
  fail "tallex: exit status $? ($(cat tallex.out))"
report=$(ls reports/STATS.*)
tr -d '\r' <"$report" >report.txt

# The Transfer Aborts section: both, with their direction, service, file,
# protocol slot and reason.
slot=$(sed -n 's/^\([0-9][0-9]\)    = ZMODEM$/\1/p' report.txt)
[ -n "$slot" ] || fail "ZMODEM not in the protocol legend"
aborts=$(sed -n '/^Transfer Aborts$/,/^$/p' report.txt)
expected_aborts="Transfer Aborts
Date     Time  Dir Con Filename    Prot Reason
${date8} ..:.. Dnl   1 PART\\.ZIP      $slot Unknown
${date8} ..:.. Upl   1 PART\\.ZIP      $slot Unknown"
[[ $(head -n 4 <<<"$aborts") =~ ^$expected_aborts$ ]] || fail "Transfer Aborts section: $aborts"
[ "$(wc -l <<<"$aborts")" = 4 ] || fail "more rows in Transfer Aborts: $aborts"

# The transfers: only the good one.
rows=$(sed -n '/^Date     Time  Dir Filename/,/^$/p' report.txt | grep -E "^$date8 ..:.. (Upl|Dnl) ")
[[ $rows =~ ^"$date8 "..:..' Upl GOOD.ZIP        4,800   1   '"$slot"'       1   4800 500.0 500.0   0   9600 '$ ]] ||
  fail "transfer rows: $rows"
[ "$(wc -l <<<"$rows")" = 1 ] || fail "an abort was counted as a transfer: $rows"

# The screen as the run left it (the report's copy and the last traced
# screen): ZMODEM and the month with one transfer and two aborts, one
# upload, no download.
last_screen=$(awk '/^----$/ { last = screen; screen = ""; next } { screen = screen $0 "\n" } END { printf "%s", last }' trace.txt)
for copy in report screen; do
  if [ $copy = report ]; then text=$(cat report.txt); else text=$last_screen; fi
  grep -qE "ZMODEM +1    2 +4,800 +1  4800 500\.0" <<<"$text" || fail "$copy: ZMODEM row: $(grep ZMODEM <<<"$text")"
  grep -qE "File Transfers +1    2 +4,800 " <<<"$text" || fail "$copy: totals: $(grep 'File Transfers' <<<"$text")"
  grep -qE "Uploads +1  Aborts" <<<"$text" || fail "$copy: uploads: $(grep 'Uploads' <<<"$text")"
  grep -qE "Downloads +Total" <<<"$text" || fail "$copy: an abort counted as a download: $(grep Downloads <<<"$text")"
done
# The dial service: one upload, two aborts.
grep -qE "^  1 TEST BBS +1   1   1      4,800   0          0   2 " report.txt ||
  fail "service row: $(grep 'TEST BBS' report.txt)"
echo "xferclok aborts read by tallex ok"
