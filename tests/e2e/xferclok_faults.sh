#!/usr/bin/env bash
# XFERCLOK as a terminal program's external protocol: standard output left to
# the command, closed standard descriptors, the command's own exit status,
# stop signals passed on to the command's whole process group, control bytes
# in the logged names, and --help / --version.
#   bash xferclok_faults.sh BUILD_DIR
set -uo pipefail
build=$(cd "${1:?BUILD_DIR}" && pwd)
xferclok=$build/xferclok
[ -x "$xferclok" ] || { echo "xferclok not built"; exit 1; }
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}exitcode=86"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:+$UBSAN_OPTIONS:}halt_on_error=1:exitcode=87"
work=$(mktemp -d)
started=()
cleanup() {
  local p
  for p in "${started[@]}"; do kill -9 "$p" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work" || exit 1
export TZ=UTC TIMLOG=$work/timing.log

failures=0
case_name=setup
fail() {
  echo "FAIL [$case_name]: $*"
  failures=$((failures + 1))
}
lines_in_log() { [ -f "$TIMLOG" ] && wc -l <"$TIMLOG" || echo 0; }
head -c 2400 /dev/zero >x.zip

# ---- standard output is the command's alone --------------------------------
case_name=stdout
rm -f "$TIMLOG"
"$xferclok" Dnl x.zip 9600 ZMODEM "printf data; sleep 1.1" </dev/null >out.txt 2>err.txt || fail "exit status $?"
[ "$(cat out.txt)" = data ] || fail "standard output: '$(cat out.txt)'"
grep -qxF "syscall=[printf data; sleep 1.1]" err.txt || fail "no trace line on standard error"

# ---- closed standard descriptors --------------------------------------------
# A log that took a closed stream's number would get that stream's text too.
for closed in 0 1 2; do
  case_name="fd $closed closed"
  rm -f "$TIMLOG" readable
  case $closed in
    0) "$xferclok" Dnl x.zip 9600 ZMODEM "sleep 1.1; cat >/dev/null && echo yes >readable" <&- >out.txt 2>err.txt ;;
    1) "$xferclok" Dnl x.zip 9600 ZMODEM "sleep 1.1; echo yes >readable" </dev/null >&- 2>err.txt ;;
    2) "$xferclok" Dnl x.zip 9600 ZMODEM "sleep 1.1; echo yes >readable" </dev/null >out.txt 2>&- ;;
  esac
  status=$?
  [ "$status" = 0 ] || fail "exit status $status"
  [ "$(lines_in_log)" = 1 ] || fail "log holds $(lines_in_log) lines: $(cat -A "$TIMLOG")"
  grep -q '^ *[0-9]*/[0-9][0-9]/.. ..:..:  Dnl X.ZIP  ' "$TIMLOG" || fail "not a timing line: $(cat -A "$TIMLOG")"
  [ -f readable ] || fail "the command found its standard input closed"
done

# ---- the command's own exit status ------------------------------------------
for entry in "exit 3:3" "kill -KILL \$\$:137" "true:0"; do
  command=${entry%:*}
  expected=${entry##*:}
  case_name="command '$command'"
  rm -f "$TIMLOG"
  "$xferclok" Dnl x.zip 9600 ZMODEM "sleep 1.1; $command" </dev/null >out.txt 2>err.txt
  status=$?
  [ "$status" = "$expected" ] || fail "exit status $status, not $expected"
  [ "$(lines_in_log)" = 1 ] || fail "the transfer is not logged"
  if [ "$expected" = 0 ]; then
    grep -q 'COM-AND error' "$TIMLOG" && fail "a transfer logged as an abort"
  else
    [ "$(cut -c35-47 "$TIMLOG")" = "COM-AND error" ] || fail "not logged as an abort: $(cat -A "$TIMLOG")"
  fi
done

# ---- stop signals sent to XFERCLOK ------------------------------------------
# The command's shell waits for a shell of its own; both must end. A
# background job of a script ignores SIGINT unless told otherwise.
running() {  # a process that exists and is no zombie
  local state
  state=$(ps -o stat= -p "$1" 2>/dev/null) && [ -n "$state" ] && [[ $state != Z* ]]
}
for entry in TERM:143 HUP:129 INT:130; do
  signal=${entry%:*}
  expected=${entry#*:}
  case_name="SIG$signal"
  rm -f "$TIMLOG" outer inner
  env --default-signal=INT "$xferclok" Dnl x.zip 9600 ZMODEM \
    "echo \$\$ >outer; sh -c 'echo \$\$ >inner; exec sleep 30'; sleep 30" </dev/null >out.txt 2>err.txt &
  pid=$!
  for _ in $(seq 100); do [ -s inner ] && break; sleep 0.05; done
  [ -s inner ] && [ -s outer ] || { fail "the command did not start"; kill -9 "$pid"; continue; }
  pids=("$(cat outer)" "$(cat inner)")
  started+=("${pids[@]}")
  kill -"$signal" "$pid"
  wait "$pid"
  status=$?
  [ "$status" = "$expected" ] || fail "exit status $status, not $expected"
  for p in "${pids[@]}"; do
    for _ in $(seq 100); do running "$p" || break; sleep 0.05; done
    running "$p" && fail "the command's process $p is still running"
  done
  [ "$(lines_in_log)" = 0 ] || fail "a cancelled transfer was logged: $(cat "$TIMLOG")"
done

# ---- control bytes in the file and protocol names ---------------------------
case_name="control bytes"
rm -f "$TIMLOG"
name=$'a\nb.zip'
head -c 1000 /dev/zero >"$name"
"$xferclok" Dnl "$name" 9600 $'zmo\rdem' "sleep 1.1" </dev/null >out.txt 2>err.txt || fail "exit status $?"
[ "$(lines_in_log)" = 1 ] || fail "the line was split: $(cat -A "$TIMLOG")"
line=$(cat "$TIMLOG")
[ "${line:17}" = $'Dnl A_B.ZIP         1000 ( 0:00:01)   104.2% ZMO_DEM  \r' ] ||
  [ "${line:17}" = $'Dnl A_B.ZIP         1000 ( 0:00:02)    52.1% ZMO_DEM  \r' ] || fail "line: $(cat -A "$TIMLOG")"
[ "$(grep -c "Control Characters Logged As _" err.txt)" = 2 ] || fail "warnings: $(cat err.txt)"

# ---- --help and --version ---------------------------------------------------
for entry in "--help:Usage: xferclok DIRECTION FILE RATE PROTOCOL \"COMMAND\"" "--version:XFERCLOK 1.0"; do
  option=${entry%%:*}
  first_line=${entry#*:}
  case_name=$option
  rm -f "$TIMLOG"
  "$xferclok" "$option" </dev/null >out.txt 2>err.txt
  status=$?
  [ "$status" = 0 ] || fail "exit status $status"
  [ "$(head -n 1 out.txt)" = "$first_line" ] || fail "standard output: $(cat out.txt)"
  [ -s err.txt ] && fail "standard error: $(cat err.txt)"
  [ -e "$TIMLOG" ] && fail "the log was opened"
done
case_name=--help
"$xferclok" --help | grep -qx '  TIMLOG .*' || fail "TIMLOG not in the help"

((failures == 0)) || { echo "$failures failure(s)"; exit 1; }
echo "xferclok faults ok"
