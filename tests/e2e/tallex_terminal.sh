#!/usr/bin/env bash
# TALLEX in a real terminal (tmux, 80x25): the processing screen and its clock,
# the month-change notice, every view with its key, paging, F8 into a printer
# file, Esc through the months, the reports on disk, and the terminal given
# back as it was (blank with -V). Also window mode (-B), NO_COLOR and vt100.
set -euo pipefail
build=$1
src=$2
tallex="$build/tallex"
log="$src/examples/COM-AND.LOG"
[ -x "$tallex" ] || { echo "tallex not built"; exit 1; }
[ -f "$log" ] || { echo "sample log missing"; exit 1; }
command -v tmux >/dev/null || { echo "tmux missing"; exit 1; }

work=$(mktemp -d)
session="tallex-e2e-$$"
export TMUX_TMPDIR="$work"   # a private tmux server
export LC_ALL=C.UTF-8         # the screens below are the UTF-8 ones
source "$src/tests/e2e/tmux_lib.bash"
trap 'end_tmux_work "$work"' EXIT

fail() { echo "FAIL: $*" >&2; echo "--- screen:" >&2; tmux capture-pane -p -t "$session" >&2 || true; exit 1; }
wait_for() { wait_screen "$@" || fail "timed out waiting for: $1"; }  # text [seconds]
wait_gone() {  # text [seconds]
  local t=${2:-10}
  for _ in $(seq 1 $((t * 20))); do
    screen | grep -qF -- "$1" || return 0
    sleep 0.05
  done
  fail "still showing: $1"
}
keys() { tmux send-keys -t "$session" "$@"; sleep 0.15; }
start() {  # dir, extra env/args...
  local dir=$1; shift
  kill_session
  tmux new-session -d -s "$session" -x 80 -y 25 -c "$dir" \
    "printf 'BEFORE-TALLEX-MARKER\n'; env TERM=xterm-256color TALLEX_PRINTER='$dir/printer.prn' $* ; echo EXIT=\$? > '$dir/exit'; sleep 120"
}
exit_status() {
  for _ in $(seq 1 100); do [ -f "$1/exit" ] && { cat "$1/exit"; return; }; sleep 0.05; done
  fail "program did not end"
}

# ---- bar mode: every view, paging, printing, Esc through the months ----------
run1="$work/run1"; mkdir -p "$run1/reports"
start "$run1" "'$tallex' -I '$log' -O '$run1/reports'"
wait_for "TALLEX 2.6"
wait_for "ESC to Continue" 20
screen | grep -q '╔' || fail "no double-line frame"
# The menu bar and the clock may come a frame after the notice: wait for them.
for _ in $(seq 1 50); do
  row24=$(screen | sed -n 25p)
  [[ "${row24:70:8}" =~ ^[0-9]{2}:[0-9]{2}:[0-9]{2}$ ]] && break
  sleep 0.1
done
[[ "${row24:70:8}" =~ ^[0-9]{2}:[0-9]{2}:[0-9]{2}$ ]] || fail "no clock at row 24, column 70: '${row24:70:8}'"
screen | grep -qF "F1=Dials" || fail "no menu bar"
# In colour: PC magenta (5) is ANSI 35, PC green (2) ANSI 32, yellow (14) bright 93.
colours=$(tmux capture-pane -e -p -t "$session")
grep -qF $'\e[35mDialnames' <<<"$colours" || fail "Dialnames is not magenta"
grep -qF $'\e[32mDialnumbers' <<<"$colours" || fail "Dialnumbers is not green"
grep -qF $'\e[93mCalls' <<<"$colours" || fail "Calls is not yellow"

# Each view is known by its header line (the titles also stand elsewhere).
for k in "F1:Con Service Name   No. FTS" "F2:Date     Time  Dir  Filename" "F3:Dir Con Filename    Prot Reason" \
         "F4:Con Accessory Name" "F5:Service Name         Nbr Cxrd" "F7:Conns %Total   Rate"; do
  key=${k%%:*}; title=${k#*:}
  keys "$key"; wait_for "$title" 5
  keys End; keys PgUp; keys Home; keys PgDn
  keys Escape; wait_gone "$title" 5
done
keys F6; wait_for " Protocol Efficiency " 5
keys F10; sleep 0.3; screen | grep -qF " Protocol Efficiency " || fail "F10 left the chart"
keys Escape; wait_gone " Protocol Efficiency " 5

keys F2; wait_for "Date     Time  Dir  Filename" 5
keys F8
for _ in $(seq 1 200); do grep -q $'\f' "$run1/printer.prn" 2>/dev/null && break; sleep 0.05; done
grep -q "Date     Time  Dir  Filename" "$run1/printer.prn" || fail "printed copy lacks the list"
grep -q $'\f' "$run1/printer.prn" || fail "printed copy has no form feed"
wait_gone " Screen Printed " 10
keys Escape; wait_gone "Date     Time  Dir  Filename" 5

# Esc leaves each month; every month change shows the notice again.
months=0
while true; do
  keys Escape
  for _ in $(seq 1 100); do
    [ -f "$run1/exit" ] && break 2
    screen | grep -qF "Completed" && break
    sleep 0.05
  done
  months=$((months + 1))
  [ $months -lt 60 ] || fail "too many months"
done
[ "$(exit_status "$run1")" = "EXIT=0" ] || fail "exit status $(cat "$run1/exit")"
sleep 0.3
screen | grep -qF "BEFORE-TALLEX-MARKER" || fail "the terminal was not given back as it was"
screen | grep -qF "╔" && fail "TALLEX screen left behind"
n=$(ls "$run1/reports" | grep -c '^STATS\.' || true)
[ "$n" -ge 2 ] || fail "expected a report per month, found $n"
for f in "$run1"/reports/STATS.*; do
  grep -q "TALLEX 2.6" "$f" || fail "$f has no stamp"
  grep -q "Connect Rate" "$f" || fail "$f has no connect-rate table"
done

# ---- window mode, -V: F10 terminates at once, blank screen left behind ------
run2="$work/run2"; mkdir -p "$run2/reports"
start "$run2" "'$tallex' -b -v -I '$log' -O '$run2/reports'"
wait_for " Select " 20
screen | grep -qF "F10 to Terminate" || fail "window mode lacks its row-24 text"
keys F1; wait_for "Con Service Name   No. FTS" 5; keys Escape; wait_gone "Con Service Name   No. FTS" 5
keys F10
[ "$(exit_status "$run2")" = "EXIT=0" ] || fail "exit status after Terminate"
sleep 0.3
screen | grep -qF "BEFORE-TALLEX-MARKER" && fail "-V restored the screen"
screen | grep -qF "╔" && fail "-V left the TALLEX screen"
[ "$(ls "$run2/reports" | wc -l)" -eq 1 ] || fail "Terminate at the first change must leave one report"

# ---- NO_COLOR and a terminal without colours: no colour, but the menu bar ---
# ---- in reverse video and its keys in bold; still every screen -------------
sgr() { printf '\e\\[([0-9]+;)*%s(;[0-9]+)*m' "$1"; }  # an SGR sequence that sets $1
for look in "NO_COLOR=1" "TERM=vt100"; do
  run3="$work/run3-${look%%=*}"; mkdir -p "$run3/reports"
  start "$run3" "$look '$tallex' -I '$log' -O '$run3/reports'"
  wait_for "ESC to Continue" 20
  wait_for "F1=Dials" 5
  looks=$(tmux capture-pane -e -p -t "$session")
  grep -qE "$(sgr '(3[0-7]|4[0-7]|9[0-7]|10[0-7]|38|48)')" <<<"$looks" && fail "colours with $look"
  bar=$(sed -n 25p <<<"$looks")
  grep -qE "$(sgr 7)" <<<"$bar" || fail "the menu bar is not in reverse video with $look"
  grep -qE "$(sgr 1)" <<<"$bar" || fail "the menu bar's keys are not bold with $look"
  keys F7; wait_for "Conns %Total   Rate" 5; keys Escape
  keys x
  [ "$(exit_status "$run3")" = "EXIT=0" ] || fail "exit status with $look"
done

# ---- Ctrl-C in the viewer: the open month's report is written whole --------
run4="$work/run4"; mkdir -p "$run4/reports"
start "$run4" "'$tallex' -I '$log' -O '$run4/reports'"
wait_for "ESC to Continue" 20
keys C-c
[ "$(exit_status "$run4")" = "EXIT=130" ] || fail "exit status after Ctrl-C"
f=$(ls "$run4"/reports/STATS.* | head -1)
grep -q "Connect Rate" "$f" || fail "report after Ctrl-C is not whole"
sleep 0.3
screen | grep -qF "BEFORE-TALLEX-MARKER" || fail "Ctrl-C did not give the terminal back"

echo "terminal end-to-end: ok"
