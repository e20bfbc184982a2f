#!/usr/bin/env bash
# Interrupts: SIGINT, SIGTERM and SIGHUP (alone and in a burst) during a long
# batch run and while the run waits for more input on a pipe; Ctrl-C,
# Ctrl-Break and a hang-up of the terminal while the viewer waits at a month
# change. Each must leave the open month's report whole, the earlier months'
# reports as an uninterrupted run writes them (the stamp line aside), no
# report of a later month, and exit status 128 + the signal number (130 for
# the keys), so that a script can tell a cut run from a finished one.
#   bash signals.sh BUILD_DIR SOURCE_DIR
#
# The signal is sent once a given number of reports exists rather than after a
# fixed time, so that it falls in the middle of the run on a fast release
# build and on a slow sanitizer build alike.
set -uo pipefail
build=$(cd "${1:?BUILD_DIR}" && pwd)
source "$(dirname "$0")/report_lib.bash"
source "$(dirname "$0")/tmux_lib.bash"
use_programs signals "$build"

work=$(mktemp -d)
export TMUX_TMPDIR="$work"  # a private tmux server
pids=()
cleanup() {
  local pid file
  for pid in "${pids[@]}"; do kill -9 "$pid" 2>/dev/null; done
  tmux kill-server 2>/dev/null
  # A pane's shell that outlived the server (the hang-up case traps SIGHUP).
  for file in "$work"/*/pane.pid; do [ -s "$file" ] && kill -9 "$(cat "$file")" 2>/dev/null; done
  end_tmux_work "$work"
}
trap cleanup EXIT


# The report without its stamp line and the screen copy below it (which show
# the clock and whatever window was open when the report was written).
without_screen_copy() {
  awk '/^TALLEX 2\.6 / { skip = 1; next } skip && $0 == "\r" { skip = 0; next } !skip' "$1"
}

# What the program wrote before the report (copies of log lines): the lines
# before the empty line that precedes the stamp line.
before_stamp() {
  awk '/^TALLEX 2\.6 / { exit } NR > 1 { print held } { held = $0 }' "$1"
}

# A whole report: CR LF lines, one stamp line, and the connect-rate table
# (header and 12 rows with the rates of REFERENCE) as its end.
check_whole() {
  local file=$1 reference=$2 name=${1##*/}
  [ -s "$file" ] || { fail "$name is empty"; return; }
  if [ "$(tail -c 2 "$file" | od -An -c | tr -d ' ')" != '\r\n' ]; then
    fail "$name does not end with CR LF"
  fi
  if [ "$(grep -c $'[^\r]$\\|^$' "$file")" -ne 0 ]; then
    fail "$name has a line that does not end with CR LF"
  fi
  local stamps tables
  stamps=$(unstamped "$file" | grep -c '^TALLEX 2\.6 Www Mmm dd hh:mm:ss yyyy')
  tables=$(grep -c '^Calls %Total Conns %Total Connect Rate' "$file")
  [ "$stamps" = 1 ] || fail "$name has $stamps stamp lines"
  [ "$tables" = 1 ] || fail "$name has $tables connect-rate tables"
  local rates expected
  rates=$(tail -n 13 "$file" | tr -d '\r' | awk 'NR == 1 { print; next } length($0) == 33 { print $5; next } { print "bad row: " $0 }')
  expected=$(tail -n 13 "$reference" | tr -d '\r' | awk 'NR == 1 { print; next } { print $5 }')
  [ "$rates" = "$expected" ] || fail "$name does not end with the connect-rate table: $(tail -n 3 "$file" | tr -d '\r')"
}

# After an interrupted run into OUT: its reports are the first months of the
# uninterrupted run into REF (at least one finished month, not all of them);
# the finished ones equal it but for the stamp, the last one is whole and
# starts with the log-line copies the finished run has for that month.
check_interrupted() {
  local out=$1 ref=$2
  local got=() want=()
  mapfile -t got < <(reports_in_order "$out")
  mapfile -t want < <(reports_in_order "$ref")
  local n=${#got[@]}
  if [ "$n" -lt 2 ] || [ "$n" -ge "${#want[@]}" ]; then
    fail "$n reports of ${#want[@]}: the signal did not fall in the middle of the run"
    [ "$n" -gt 0 ] || return
  fi
  local i
  for ((i = 0; i < n; i++)); do
    if [ "${got[i]}" != "${want[i]}" ]; then
      fail "reports ${got[*]} are not the first months of ${want[*]}"
      return
    fi
  done
  for ((i = 0; i < n - 1; i++)); do
    cmp -s <(unstamped "$out/${got[i]}") <(unstamped "$ref/${want[i]}") ||
      fail "finished month ${got[i]} differs from the uninterrupted run"
  done
  local last=${got[n - 1]}
  check_whole "$out/$last" "$ref/$last"
  local copies
  copies=$(before_stamp "$out/$last" | wc -c)
  cmp -s -n "$copies" <(before_stamp "$out/$last") <(before_stamp "$ref/$last") ||
    fail "the open month $last changed the log lines copied into it"
  # The log is in time order: every copy dated before the month's last
  # recorded transfer was read, so it must be there.
  local last_transfer needed
  last_transfer=$(awk '/^Date     Time  Dir Filename/ { on = 1; next } on && $0 == "\r" { exit }
                       on { row = substr($0, 1, 14) } END { print row }' "$out/$last")
  needed=$(before_stamp "$ref/$last" | awk -v t="$last_transfer" \
    '/^[0-9][0-9]\/[0-9][0-9]\/[0-9][0-9] / && substr($0, 1, 14) < t { n++ } END { print n + 0 }')
  [ "$(before_stamp "$out/$last" | wc -l)" -ge "$needed" ] ||
    fail "the open month $last lost log lines copied into it before its last transfer ($last_transfer)"
  echo "[$case_name] $n of ${#want[@]} reports, $last open"
}

# Waits until DIR holds at least N reports while PID runs; false if it ended.
wait_reports() {
  local dir=$1 n=$2 pid=$3
  for _ in $(seq 1 12000); do
    [ "$(count_reports "$dir")" -ge "$n" ] && return 0
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.005
  done
  return 1
}

# Waits up to SECONDS for PID (a child of this shell) to end; sets status to
# its exit status, or to "hung" after killing it.
wait_exit() {
  local pid=$1 seconds=$2
  for _ in $(seq 1 $((seconds * 20))); do
    if ! kill -0 "$pid" 2>/dev/null; then
      wait "$pid"
      status=$?
      return
    fi
    sleep 0.05
  done
  kill -9 "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  status=hung
}

# The exit status of a run ended by signal NAME (INT, TERM, HUP).
signal_status() { echo $((128 + $(kill -l "$1"))); }

expect_status() {  # status, expected (space-separated choices), stderr file
  [[ " $2 " == *" $1 "* ]] || { fail "exit status $1, expected $2"; sed -n 1,20p "$3"; }
}

# ------------------------------------------------------------ batch runs

# Three years of months, a run of some seconds on a sanitizer build.
log="$work/big.log"
"$loggen" --seed 7 --lines 1000000 --years 3 >"$log" || { echo "loggen failed"; exit 1; }
ref="$work/reference"
mkdir -p "$ref"
if ! timeout 300 "$tallex" --batch -I "$log" -O "$ref" </dev/null >/dev/null 2>"$work/reference.err"; then
  echo "the uninterrupted run failed"; cat "$work/reference.err"; exit 1
fi

# NAME "SIGNALS" REPORTS: the signals go out, one right after the other, once
# REPORTS report files exist. The run ends by whichever of them it sees
# first (the kernel need not deliver them in the order sent).
batch_cases=(
  "sigint|INT|3"
  "sigterm|TERM|6"
  "sighup|HUP|9"
  "burst|INT INT TERM HUP|4"
)
for entry in "${batch_cases[@]}"; do
  IFS='|' read -r case_name signals at <<<"$entry"
  out="$work/$case_name"
  mkdir -p "$out"
  "$tallex" --batch -I "$log" -O "$out" </dev/null >/dev/null 2>"$out.err" &
  pid=$!
  pids+=("$pid")
  if ! wait_reports "$out" "$at" "$pid"; then
    fail "the run ended before $at reports were written"
    continue
  fi
  for s in $signals; do kill -s "$s" "$pid"; done
  wait_exit "$pid" 120
  expect_status "$status" "$(for s in $signals; do signal_status "$s"; done | sort -u | tr '\n' ' ')" "$out.err"
  check_interrupted "$out" "$ref"
done

# SIGKILL leaves no chance to write anything: the reports of an earlier run
# stay whole (each new report is a temporary until it is finished), and the
# next run into that directory removes the temporary the killed one left; so
# it does beside each export file (the exports are open for the whole run).
case_name=sigkill
out="$work/$case_name"
exports="$work/sigkill-exports"
mkdir -p "$out" "$exports"
cp "$ref"/STATS.* "$out"/
: >"$work/sigkill.start"  # the kernel stamps it, as it stamps the reports
sleep 1  # the replaced reports get a later time than the marker
export_options=(--csv "$exports/csv" --json "$exports/months.json")
# The log comes through a pipe that stalls halfway, so the run is surely
# inside a month (its temporary open) when it is killed, however loaded the machine.
mkfifo "$work/sigkill.fifo"
{ head -n 120000 "$log"; exec sleep 600; } >"$work/sigkill.fifo" &  # four months and part of a fifth
feeder=$!
pids+=("$feeder")
"$tallex" --batch -I - -O "$out" "${export_options[@]}" <"$work/sigkill.fifo" >/dev/null 2>"$out.err" &
pid=$!
pids+=("$pid")
for _ in $(seq 1 12000); do
  # Four months in place, the fifth one's temporary open and the feeder at
  # its stall (it has become the sleep): the run then waits in the fifth
  # month for the rest of the log.
  [ "$(cat "/proc/$feeder/comm" 2>/dev/null)" = sleep ] &&
    [ "$(find "$out" -name 'STATS.*' -newer "$work/sigkill.start" | wc -l)" -ge 4 ] &&
    [ -n "$(find "$out" -name '.tallex-*')" ] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.005
done
if kill -9 "$pid" 2>/dev/null; then
  wait "$pid" 2>/dev/null
  kill "$feeder" 2>/dev/null; wait "$feeder" 2>/dev/null
  [ "$(reports_in_order "$out" | tr '\n' ' ')" = "$(reports_in_order "$ref" | tr '\n' ' ')" ] ||
    fail "reports: $(reports_in_order "$out" | tr '\n' ' ')"
  for f in "$ref"/STATS.*; do
    same_report "$out/${f##*/}" "$f" || fail "${f##*/} is not whole"
  done
  left=$(find "$out" -name '.tallex-*' | wc -l)
  [ "$left" -ge 1 ] || fail "no temporary of the open month"
  [ -n "$(find "$exports/csv" -name '.tallex-months.csv.*')" ] || fail "no temporary of the CSV export"
  [ -n "$(find "$exports" -maxdepth 1 -name '.tallex-months.json.*')" ] || fail "no temporary of the JSON export"
  exports_left=$(find "$exports" -name '.tallex-*' | wc -l)
  timeout 300 "$tallex" --batch -I "$log" -O "$out" "${export_options[@]}" </dev/null >/dev/null 2>>"$out.err" ||
    fail "the next run failed"
  [ -z "$(find "$out" "$exports" -name '.tallex-*')" ] || fail "the next run left $(find "$out" "$exports" -name '.tallex-*')"
  echo "[$case_name] $left report and $exports_left export temporaries left, removed by the next run"
else
  fail "the run ended before it was killed"
fi

# SIGTERM while the program waits for the rest of a log that comes through a
# pipe: the blocked read must give way, not hang or end the program unwritten.
case_name=blocked_read
out="$work/$case_name"
mkdir -p "$out"
mkfifo "$work/pipe"
{ head -c $(($(wc -c <"$log") / 8)) "$log"; exec sleep 300; } >"$work/pipe" &
feeder=$!
pids+=("$feeder")
"$tallex" --batch -I "$work/pipe" -O "$out" </dev/null >/dev/null 2>"$out.err" &
pid=$!
pids+=("$pid")
if wait_reports "$out" 3 "$pid"; then
  sleep 0.5  # the input in the pipe is used up; the read blocks
  kill -0 "$pid" 2>/dev/null || fail "the run ended although the pipe was still open"
  kill -s TERM "$pid"
  wait_exit "$pid" 60
  [ "$status" != hung ] || fail "SIGTERM did not end a read waiting for input"
  expect_status "$status" "$(signal_status TERM)" "$out.err"
  check_interrupted "$out" "$ref"
else
  fail "the run ended before 3 reports were written"
fi
kill "$feeder" 2>/dev/null

# ------------------------------------------------------------ terminal runs

if ! command -v tmux >/dev/null; then
  echo "signals: tmux not installed, terminal cases skipped"
else
  tlog="$work/terminal.log"
  "$loggen" --seed 5 --lines 20000 --years 1 >"$tlog"
  tref="$work/terminal-reference"
  mkdir -p "$tref"
  timeout 120 "$tallex" --batch -I "$tlog" -O "$tref" </dev/null >/dev/null 2>&1 || fail "terminal reference run"
  session="tallex-signals"
  first=$(reports_in_order "$tref" | head -n 1)
  # The viewer of the first month waits (all of that month read, the line
  # that changed the month not yet counted): its report holds the whole month.
  check_first_month() {
    local out=$1
    [ "$(reports_in_order "$out" | tr '\n' ' ')" = "$first " ] ||
      fail "reports $(reports_in_order "$out" | tr '\n' ' ')instead of $first alone"
    [ -e "$out/$first" ] || return
    check_whole "$out/$first" "$tref/$first"
    cmp -s <(without_screen_copy "$out/$first") <(without_screen_copy "$tref/$first") ||
      fail "$first does not hold the whole month"
    echo "[$case_name] exit status $status, $(count_reports "$out") report"
  }
  # start DIR RUN: a marker line, then RUN (a command that runs tallex and
  # sets st to its exit status) in an 80x25 tmux session; st goes to DIR/exit.
  program() { echo "env TERM=xterm-256color '$tallex' -I '$tlog' -O '$1/out'"; }
  start() {
    mkdir -p "$1/out"
    tmux new-session -d -s "$session" -x 80 -y 25 -c "$1" \
      "echo \$\$ >'$1/pane.pid'; printf 'BEFORE-TALLEX-MARKER\n'; $2; echo \$st >'$1/exit'; exec sleep 300"
  }

  # NAME|KEY: typed while the viewer waits.
  key_cases=("terminal_ctrl_c|C-c" "terminal_ctrl_break|C-\\")
  for entry in "${key_cases[@]}"; do
    IFS='|' read -r case_name key <<<"$entry"
    dir="$work/$case_name"
    start "$dir" "$(program "$dir"); st=\$?"
    if wait_screen "ESC to Continue" 60; then
      tmux send-keys -t "$session" "$key"
      status=$(wait_file "$dir/exit" 60)
      [ "$status" = 130 ] || fail "exit status $status, expected 130"
      sleep 0.3
      screen | grep -qF BEFORE-TALLEX-MARKER || fail "the terminal was not given back: $(screen)"
      screen | grep -qF "ESC to Continue" && fail "the TALLEX screen stayed"
      check_first_month "$dir/out"
    else
      fail "no month change shown: $(screen)"
    fi
    kill_session
  done

  # The terminal goes away under the waiting viewer (its window is closed):
  # the shell, as an interactive one does, passes the SIGHUP on to the program,
  # which then has a terminal that no longer reads or writes. (The status is
  # taken by a subshell that outlives the hang-up: bash's own wait, cut short
  # by the trap, does not give it reliably.)
  # With its report directory gone as well, the exit path's " Cannot Write
  # Report " box has no key to wait for: it must not hold the run for ever.
  for case_name in terminal_hangup terminal_hangup_report_gone; do
    dir="$work/$case_name"
    start "$dir" "trap 'kill -HUP \$(cat tallex.pid)' HUP; \
(trap '' HUP; sh -c 'echo \$\$ >tallex.pid; trap - HUP; exec \"\$@\"' sh $(program "$dir"); echo \$? >status) </dev/tty & \
while [ ! -s status ]; do sleep 0.05; done; st=\$(cat status)"
    if wait_screen "ESC to Continue" 60; then
      [ "$case_name" = terminal_hangup_report_gone ] && rm -rf "$dir/out"
      tmux kill-server
      status=$(wait_file "$dir/exit" 60)
      if [ "$case_name" = terminal_hangup ]; then
        [ "$status" = "$(signal_status HUP)" ] || fail "exit status $status after the hang-up"
        check_first_month "$dir/out"
      else
        # The failed report is an output failure: status 1, and it is told.
        [ "$status" = 1 ] || fail "exit status $status after the hang-up with no report directory"
        echo "[$case_name] exit status $status"
      fi
    else
      fail "no month change shown: $(screen)"
    fi
  done

  # An error box in a terminal is gone with the screen: once the terminal is
  # given back, its text stands on stderr, once.
  case_name=terminal_error_on_stderr
  dir="$work/$case_name"
  mkdir -p "$dir"
  start "$dir" "env TERM=xterm-256color '$tallex' -I none.log 2>'$dir/err'; st=\$?"
  if wait_screen " Cannot Access Input File [none.log] " 60; then
    [ -s "$dir/err" ] && fail "stderr written while the terminal was in use: $(cat "$dir/err")"
    tmux send-keys -t "$session" Escape
    status=$(wait_file "$dir/exit" 60)
    [ "$status" = 1 ] || fail "exit status $status, expected 1"
    [ "$(cat "$dir/err")" = "tallex: cannot access input file none.log: No such file or directory" ] || fail "stderr: $(cat "$dir/err")"
    echo "[$case_name] exit status $status"
  else
    fail "no message box: $(screen)"
  fi
  kill_session
fi

finish signals
