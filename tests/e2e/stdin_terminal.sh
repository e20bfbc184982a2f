#!/usr/bin/env bash
# The log on standard input when standard input is the terminal: refused at
# once without --batch (the log reader would take every key, Ctrl-C
# included); with --batch the terminal is read line by line, Ctrl-D ends
# the log and Ctrl-C ends the run with 130.
#   bash stdin_terminal.sh BUILD_DIR SOURCE_DIR
set -uo pipefail
build=$(cd "${1:?BUILD_DIR}" && pwd)
src=$(cd "${2:?SOURCE_DIR}" && pwd)
source "$src/tests/e2e/report_lib.bash"
use_programs stdin_terminal "$build" tallex
command -v tmux >/dev/null || { echo "tmux missing"; exit 1; }

work=$(mktemp -d)
session="stdin-$$"
export TMUX_TMPDIR="$work"  # a private tmux server
source "$src/tests/e2e/tmux_lib.bash"
trap 'end_tmux_work "$work"' EXIT

start() {  # the arguments of tallex, run in the pane with stdin the terminal
  rm -rf "$work/exit" "$work/err" "$work/out" "$work/pid"
  mkdir "$work/out"
  kill_session
  # The inner shell tells its pid, then becomes tallex.
  tmux new-session -d -s "$session" -x 80 -y 25 -c "$work" \
    "sh -c 'echo \$\$ >pid; exec env TERM=xterm-256color \"\$0\" \"\$@\" 2>err' '$tallex' $*; echo EXIT=\$? >exit; sleep 60"
}

# Waits until the pane's shell has started tallex (a key typed sooner would
# reach the shell, not the program).
wait_running() {
  local _ pid
  pid=$(wait_file "$work/pid" 30)
  for _ in $(seq 1 600); do
    [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = tallex ] && return 0
    sleep 0.05
  done
  return 1
}

type_lines() {
  local line
  for line in "11/01/90 00:12:22COM-AND loaded" \
    "11/01/90 00:13:02CONNECT: Channel 1               9600 baud COM2 1-617-555-0118" \
    "11/01/90 00:24:16DISCONNECT (00:11:14)"; do
    tmux send-keys -t "$session" -l "$line"
    tmux send-keys -t "$session" Enter
  done
}

for args in "-I -" "-" "-o out -" "-I - --csv out" "-I - >/dev/null"; do
  case_name="refused: $args"
  start "$args"
  [ "$(wait_file "$work/exit")" = "EXIT=2" ] || fail "exit: $(cat "$work/exit" 2>/dev/null)"
  grep -q "pipe a log in" "$work/err" || fail "stderr: $(cat "$work/err")"
  grep -qx "Try 'tallex --help'." "$work/err" || fail "no pointer to --help: $(cat "$work/err")"
done

case_name="--batch, Ctrl-D"
start --batch -I - -o out
wait_running || fail "tallex did not start"
type_lines
tmux send-keys -t "$session" C-d
[ "$(wait_file "$work/exit")" = "EXIT=0" ] || fail "exit: $(cat "$work/exit" 2>/dev/null) $(cat "$work/err")"
grep -q "Channel 1" "$work/out/STATS.110" 2>/dev/null || fail "the typed month has no report: $(ls "$work/out")"

case_name="--batch, Ctrl-C"
start --batch - -o out
wait_running || fail "tallex did not start"
type_lines
tmux send-keys -t "$session" C-c
[ "$(wait_file "$work/exit")" = "EXIT=130" ] || fail "exit: $(cat "$work/exit" 2>/dev/null) $(cat "$work/err")"

finish stdin_terminal
