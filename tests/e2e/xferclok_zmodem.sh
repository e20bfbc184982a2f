#!/usr/bin/env bash
# XFERCLOK in front of real ZMODEM programs (lrzsz's sz and rz) over a pty
# pair made by socat: each side is logged with the file's size, and TALLEX
# reads both lines back as transfers.
#   bash xferclok_zmodem.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:?BUILD_DIR}" && pwd)
xferclok=$build/xferclok
[ -x "$xferclok" ] || { echo "xferclok not built"; exit 1; }
for tool in sz rz socat setsid; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool missing (tools/ensure-packages.sh installs lrzsz and socat)"; exit 1; }
done
work=$(mktemp -d)
pids=()
cleanup() {
  local p
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work"
export TZ=UTC
fail() { echo "FAIL: $*"; exit 1; }

socat pty,raw,echo=0,link="$work/a" pty,raw,echo=0,link="$work/b" 2>socat.err &
pids+=($!)
for _ in $(seq 600); do [ -e a ] && [ -e b ] && break; sleep 0.05; done
[ -e a ] && [ -e b ] || fail "socat made no pty pair: $(cat socat.err)"

size=300000
head -c $size /dev/urandom >PAYLOAD.BIN
mkdir recv
# No controlling terminal (setsid), as a terminal program's child may run:
# standard input and output are the line. Neither side waits for the other
# to start: what one sends early waits in the pty. rz may wait its own 30 s
# for sz's last "OO", which sz can flush out of a pty before socat reads it;
# the timeouts only keep a hung transfer from hanging the suite.
(cd recv && TIMLOG=$work/recv.log timeout 180 setsid "$xferclok" Dnl PAYLOAD.BIN 9600 ZMODEM "rz -q -b" \
  <"$work/b" >"$work/b" 2>"$work/recv.err") &
receiver=$!
pids+=("$receiver")
TIMLOG=$work/send.log timeout 180 setsid "$xferclok" Upl PAYLOAD.BIN 9600 ZMODEM "sz -q -b PAYLOAD.BIN" \
  <a >a 2>send.err || fail "sz side: exit status $? ($(cat send.err))"
wait "$receiver" || fail "rz side: exit status $? ($(cat recv.err))"
cmp -s PAYLOAD.BIN recv/PAYLOAD.BIN || fail "the file did not come through"

for side in send recv; do
  [ "$(wc -l <$side.log)" = 1 ] || fail "$side: not one line: $(cat -A $side.log)"
  line=$(cat $side.log)
  [ "${line:34:7}" = " $size" ] || fail "$side: size not at column 34: $line"
  [ "${line:62}" = $'ZMODEM  \r' ] || fail "$side: protocol not at column 62: $line"
done

# Each line inside a connection on its own date: the receiver may end on
# another day, or in another month, than the sender.
connected() {  # a log line
  local date8=${1:0:8}
  printf '%s 00:00:  COM-AND loaded\r\n' "$date8"
  printf '%s 00:00:  CONNECT: %-20s  9600 COM1 5551234\r\n' "$date8" "TEST BBS"
  printf '%s\n' "$1"
  printf '%s 23:59:  DISCONNECT (00:30:00)\r\n' "$date8"
}
{ connected "$(cat send.log)"; connected "$(cat recv.log)"; } >COM-AND.LOG
mkdir reports
timeout 60 "$build/tallex" --batch -I COM-AND.LOG -O reports </dev/null >tallex.out 2>&1 || fail "tallex: exit status $?"
cat reports/STATS.* | tr -d '\r' >report.txt
grep -qE "Upl PAYLOAD\.BIN +300,000 " report.txt || fail "upload not counted: $(grep PAYLOAD report.txt)"
grep -qE "Dnl PAYLOAD\.BIN +300,000 " report.txt || fail "download not counted: $(grep PAYLOAD report.txt)"
grep -q "Transfer Aborts" report.txt && grep -A3 "Transfer Aborts" report.txt | grep -q PAYLOAD &&
  fail "a side counted as an abort"
echo "xferclok with sz and rz ok"
