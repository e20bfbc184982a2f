#!/usr/bin/env bash
# XFERCLOK times a real command and appends its line to the TIMLOG file; TALLEX
# then reads that line inside a connection and counts the transfer.
set -euo pipefail
build=$(cd "$1" && pwd)
xferclok=$build/xferclok
[ -x "$xferclok" ] || { echo "xferclok not built"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
export TZ=UTC
fail() { echo "FAIL: $*"; exit 1; }

# Without TIMLOG and without a controlling terminal: the message, no wait.
status=0
env -u TIMLOG timeout 10 setsid -w "$xferclok" Dnl x.zip 2400 ZMODEM true </dev/null >out.txt 2>err.txt || status=$?
[ "$status" = 1 ] || fail "TIMLOG unset: exit status $status"
grep -qx "Set Environment Variable TIMLOG" err.txt || fail "TIMLOG unset: no message"

# A real run: 1200 bytes at 9600 bit/s through a command that crosses at
# least one second boundary.
head -c 1200 /dev/zero >payload.zip
export TIMLOG=$work/timing.log
printf 'earlier line\r\n' >"$TIMLOG"
# The clock read once: fields read one by one could straddle a minute's end.
stamp() {
  local m d y h min
  read -r m d y h min <<<"$(date '+%-m %-d %-y %-H %-M')"
  printf '%2d/%02d/%2d %02d:%02d:' "$m" "$d" "$y" "$h" "$min"
}
before=$(stamp)
"$xferclok" Dnl payload.zip 9600 zmodem "sleep 1.2" </dev/null >out.txt 2>err.txt || fail "run: exit status $?"
after=$(stamp)

[ ! -s out.txt ] || fail "standard output is the command's: $(cat out.txt)"
grep -qxF "syscall=[sleep 1.2]" err.txt || fail "no trace line on standard error"
[ "$(head -n 1 "$TIMLOG")" = $'earlier line\r' ] || fail "earlier log content changed"
[ "$(wc -l <"$TIMLOG")" = 2 ] || fail "expected one appended line"
line=$(tail -n 1 "$TIMLOG")
[[ $line == *$'  \r' ]] || fail "line does not end in two blanks and CR LF"
elapsed=${line:50:1}
case $elapsed in
  1) efficiency="125.0" ;;  # 1200 bytes/s of 960 characters/s
  2) efficiency=" 62.5" ;;
  *) fail "elapsed time in: $line" ;;
esac
tail_part="  Dnl PAYLOAD.ZIP     1200 ( 0:00:0$elapsed)   $efficiency% ZMODEM  "$'\r'
[ "$line" = "$before$tail_part" ] || [ "$line" = "$after$tail_part" ] || fail "line: '$line'"
head -n 1 err.txt | grep -qx "XFERCLOK - Protocol Timer V1.0" || fail "banner"
[ "$(tail -n 1 err.txt)" = "$line" ] || fail "no copy of the line on stderr"

# A 9-digit size (a sparse file), a long file name and a long protocol name;
# a rate to match keeps the efficiency narrow.
truncate -s 123456789 "$work/a-rather-long-name-for-a-file.bin"
"$xferclok" Upl "$work/a-rather-long-name-for-a-file.bin" 1000000000 hslink-turbo-extended "sleep 1.2" \
  </dev/null >out.txt 2>err.txt || fail "second run: exit status $?"
wide=$(tail -n 1 "$TIMLOG")
[[ ${wide:17:35} =~ ^"Upl A-RATHER-LON 123456789(0:00:0"[12]")"$ ]] || fail "wide line: '$wide'"
[ "${wide:62}" = $'HSLINK-TURBO-EXTENDE  \r' ] || fail "protocol not at column 62: '$wide'"

# Both lines read by TALLEX, each inside a connection on its own date: the
# second run may end on another day, or in another month, than the first.
[ -x "$build/tallex" ] || fail "tallex not built"
date8=${line:0:8}
wide_date8=${wide:0:8}
connected() {  # the line's date, the line
  printf '%s 14:00:  COM-AND loaded\r\n' "$1"
  printf '%s 14:00:  CONNECT: %-20s  9600 COM1 5551234\r\n' "$1" "TEST BBS"
  printf '%s\n' "$2"
  printf '%s 14:30:  DISCONNECT (00:30:00)\r\n' "$1"
  printf '%s 14:31:  COM-AND exited\r\n' "$1"
}
{ connected "$date8" "$line"; connected "$wide_date8" "$wide"; } >COM-AND.LOG
mkdir reports
timeout 60 "$build/tallex" --batch -I COM-AND.LOG -O reports </dev/null >tallex.out 2>&1 || fail "tallex: exit status $?"
# The month's report, as text; XFERCLOK pads a one-digit month with a blank (" 1/05/27").
report_text() {  # the line's date
  local month_digits=${1:0:2}
  local report
  report=reports/$(printf 'STATS.%02d%s' "$((10#${month_digits// /}))" "${1:7:1}")
  [ -f "$report" ] || fail "no report $report: $(ls reports)"
  tr -d '\r' <"$report"
}
report_text "$date8" >report.txt
row=$(grep -E "^$date8 [0-9]{2}:[0-9]{2} Dnl PAYLOAD\.ZIP  " report.txt) || fail "no transfer row in the report"
# Bytes, service 1, the protocol slot, the seconds and the CPS, as the report lays them out.
cps=$((1200 / elapsed))
pattern="Dnl PAYLOAD\.ZIP     1,200   1   ([0-9]{2})  $(printf '%6s %6d ' "$elapsed" "$cps")"
[[ $row =~ $pattern ]] || fail "transfer row: '$row'"
slot=${BASH_REMATCH[1]}
grep -qx "$slot    = ZMODEM" report.txt || fail "protocol $slot is not ZMODEM in the legend"
wide_elapsed=${wide:50:1}
report_text "$wide_date8" >report.txt
row=$(grep -E "^$wide_date8 [0-9]{2}:[0-9]{2} Upl A-RATHER-LON " report.txt) || fail "no row for the wide line"
pattern="Upl A-RATHER-LON  123,456,789   1   ([0-9]{2})  $(printf '%6s %6d ' "$wide_elapsed" $((123456789 / wide_elapsed)))"
[[ $row =~ $pattern ]] || fail "wide transfer row: '$row'"
grep -qx "${BASH_REMATCH[1]}    = HSLINK-TURBO-" report.txt || fail "long protocol name not in the legend"
echo "xferclok and tallex round trip ok"
