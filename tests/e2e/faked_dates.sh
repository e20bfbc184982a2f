#!/usr/bin/env bash
# The tests that read the date or the clock pass on any day: run again under
# faketime, the clock starting just before a day's end in a month of one
# digit, and just before a year's end. The clock runs on from one process to
# the next (FAKETIME_DONT_RESET), so a run crosses midnight while it works:
# XFERCLOK's lines then carry two dates, a report's stamp and the screen's
# clock change day.
#   bash faked_dates.sh BUILD_DIR SOURCE_DIR
set -uo pipefail
build=$1
src=$2
source "$src/tests/e2e/report_lib.bash"
xferclok=$build/xferclok
[ -x "$xferclok" ] || { echo "faked_dates: xferclok not built"; exit 1; }
command -v faketime >/dev/null || { echo "faketime not installed: skipped"; exit 0; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

instants=("2027-03-05 23:59:58" "2026-12-31 23:59:59")
# XFERCLOK's lines and the reports' names and stamps; the screen's clock.
tests=(xferclok_roundtrip xferclok_terminal batch_goldens sameness tallex_terminal)
faked() {  # instant, then the command
  local instant=$1
  shift
  # faketime comes in through LD_PRELOAD, before a sanitizer build's runtime.
  ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" FAKETIME_DONT_RESET=1 faketime "$instant" "$@"
}

# The faked clock reaches the programs: XFERCLOK dates its line on the faked day.
case_name=clock
export TIMLOG=$work/timing.log
(cd "$work" && : >x.zip && faked "2027-03-05 10:00:00" "$xferclok" Dnl x.zip 2400 ZMODEM "sleep 1.1" \
  </dev/null >/dev/null 2>&1) || fail "xferclok: status $?"
[[ $(tail -n 1 "$TIMLOG") == " 3/05/27 10:00:  Dnl X.ZIP "* ]] || fail "not the faked day: $(tail -n 1 "$TIMLOG")"
unset TIMLOG

# One instant after the other in each of two background runs.
for i in "${!instants[@]}"; do
  for test in "${tests[@]}"; do
    if faked "${instants[$i]}" bash "$src/tests/e2e/$test.sh" "$build" "$src" >"$work/$i.$test.out" 2>&1; then
      echo ok >"$work/$i.$test.status"
    else
      echo failed >"$work/$i.$test.status"
    fi
  done &
done
wait
for i in "${!instants[@]}"; do
  for test in "${tests[@]}"; do
    case_name="$test at ${instants[$i]}"
    if [ "$(cat "$work/$i.$test.status")" = ok ]; then
      echo "[$case_name] ok"
    else
      fail "$(grep -v '^libfaketime' "$work/$i.$test.out" | tail -n 5)"
    fi
  done
done
finish faked_dates
