#!/usr/bin/env bash
# Large files (sparse, so nothing is written) sized by the real XFERCLOK and
# read back by TALLEX: each report row shows the size, the seconds, the CPS,
# the efficiency and the protocol the run logged. A file beyond TALLEX's
# 32-bit size is logged at 2,147,483,647 with a warning naming its size.
#   bash xferclok_large_files.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:?BUILD_DIR}" && pwd)
xferclok=$build/xferclok
for program in xferclok tallex; do
  [ -x "$build/$program" ] || { echo "FAIL: $program not built"; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
export TZ=UTC TIMLOG=$work/timing.log
fail() { echo "FAIL: $*"; exit 1; }
now_ms() { echo $(($(date +%s%N) / 1000000)); }

# size on disk, size logged
cases=(
  "999999999 999999999"
  "1000000000 1000000000"
  "1100000000 1100000000"
  "1610612736 1610612736"
  "2147483647 2147483647"
  "3221225472 2147483647"
)
most_seconds=()
n=0
for entry in "${cases[@]}"; do
  read -r real _ <<<"$entry"
  n=$((n + 1))
  truncate -s "$real" "FILE$n.BIN"
  started=$(now_ms)
  "$xferclok" Dnl "FILE$n.BIN" 9600 ZMODEM true </dev/null >/dev/null 2>err$n.txt || fail "FILE$n.BIN: exit status $?"
  ms=$(($(now_ms) - started))
  # The logged time is rounded and at least 1; it cannot pass the run's own.
  most=$(((ms + 500) / 1000))
  most_seconds+=($((most < 1 ? 1 : most)))
  if [ "$real" -gt 2147483647 ]; then
    grep -qxF "ARG2 Warning : FILE$n.BIN Has $real Bytes, Logged As 2147483647" err$n.txt ||
      fail "no warning for $real bytes: $(cat err$n.txt)"
  elif grep -q Warning err$n.txt; then
    fail "a warning for $real bytes: $(cat err$n.txt)"
  fi
  line=$(tail -n 1 "$TIMLOG")
  [ "${line:62}" = $'ZMODEM  \r' ] || fail "protocol not at column 62: $(cat -A <<<"$line")"
done
[ "$(wc -l <"$TIMLOG")" = ${#cases[@]} ] || fail "not one line per run: $(cat -A "$TIMLOG")"

date8=$(head -c 8 "$TIMLOG")
{
  printf '%s 00:00:  COM-AND loaded\r\n' "$date8"
  printf '%s 00:00:  CONNECT: %-20s  9600 COM1 5551234\r\n' "$date8" "TEST BBS"
  cat "$TIMLOG"
  printf '%s 23:59:  DISCONNECT (00:30:00)\r\n' "$date8"
} >COM-AND.LOG
mkdir reports
timeout 60 "$build/tallex" --batch -I COM-AND.LOG -O reports </dev/null >tallex.out 2>&1 || fail "tallex: exit status $?"
tr -d '\r' <"$(ls reports/STATS.*)" >report.txt
slot=$(sed -n 's/^\([0-9][0-9]\)    = ZMODEM$/\1/p' report.txt)
[ -n "$slot" ] || fail "ZMODEM not in the legend"
grep -qx "$((10#$slot + 1))    = .*" report.txt && fail "a line's protocol was misread: $(grep '    = ' report.txt)"
mapfile -t rows < <(sed -n '/^Date     Time  Dir Filename/,/^$/p' report.txt | grep -E '^.{15}Dnl ')
[ "${#rows[@]}" = ${#cases[@]} ] || fail "rows: $(printf '%s\n' "${rows[@]}")"

n=0
for entry in "${cases[@]}"; do
  read -r _ logged <<<"$entry"
  row=${rows[$n]}
  most=${most_seconds[$n]}
  n=$((n + 1))
  read -r _ _ dir file bytes con prot secs cps reff ceff errors rate <<<"$row"
  [ "$dir $file $con $prot $errors $rate" = "Dnl FILE$n.BIN 1 $slot 0 9600" ] || fail "row: $row"
  [ "${bytes//,/}" = "$logged" ] || fail "bytes in: $row"
  secs=${secs//,/}
  ((secs >= 1 && secs <= most)) || fail "seconds not within 1 to $most: $row"
  [ "$cps" = $((logged / secs)) ] || fail "CPS in: $row"
  awk -v cps="$cps" -v reff="$reff" -v ceff="$ceff" 'BEGIN {
    e = cps / 960 * 100; d = reff - e; if (d < 0) d = -d
    exit !(d <= 0.05 + e * 1e-6 && reff == ceff) }' || fail "efficiency in: $row"
done
echo "xferclok large files read by tallex ok"
