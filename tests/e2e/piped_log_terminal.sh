#!/usr/bin/env bash
# A log on standard input: "zcat old.log.gz | tallex -I -" in a real terminal
# (tmux) shows the screens and takes its keys from /dev/tty; with standard
# output not a terminal the same command is a batch run. Both leave the
# reports of a run on the file. "--json -" is refused in a terminal run.
#   bash piped_log_terminal.sh BUILD_DIR SOURCE_DIR
set -uo pipefail
build=$(cd "${1:?BUILD_DIR}" && pwd)
src=$(cd "${2:?SOURCE_DIR}" && pwd)
source "$src/tests/e2e/report_lib.bash"
use_programs piped_log_terminal "$build" tallex
command -v tmux >/dev/null || { echo "tmux missing"; exit 1; }
log="$src/examples/COM-AND.LOG"

work=$(mktemp -d)
session="piped-$$"
export TMUX_TMPDIR="$work"  # a private tmux server
source "$src/tests/e2e/tmux_lib.bash"
trap 'end_tmux_work "$work"' EXIT
gzip -c "$log" >"$work/old.log.gz"
mkdir "$work/file" "$work/terminal" "$work/batch"
"$tallex" --batch -I "$log" -O "$work/file" 2>/dev/null

same_reports() {  # dir
  local name
  [ "$(count_reports "$1")" -eq "$(count_reports "$work/file")" ] || fail "$(count_reports "$1") reports"
  for name in $(reports_in_order "$work/file"); do
    same_report "$1/$name" "$work/file/$name" || fail "$name differs from the run on the file"
  done
}

case_name=terminal
tmux new-session -d -s "$session" -x 80 -y 25 -c "$work" \
  "env TERM=xterm-256color gzip -dc old.log.gz | '$tallex' -I - -O terminal; echo EXIT=\$? >exit; sleep 60"
wait_screen "ESC to Continue" 20 || fail "no month-change notice"
# A key from /dev/tty: the service list opens and closes.
tmux send-keys -t "$session" F1
wait_screen "Con Service Name   No. FTS" 5 || fail "F1 did not reach the program"
tmux send-keys -t "$session" Escape
for _ in $(seq 1 60); do
  [ -f "$work/exit" ] && break
  tmux send-keys -t "$session" Escape
  sleep 0.25
done
[ "$(cat "$work/exit" 2>/dev/null)" = "EXIT=0" ] || fail "exit: $(cat "$work/exit" 2>/dev/null)"
same_reports "$work/terminal"

# A pipe that stalls, or one that trickles, never holds the run: what came
# so far is on the screen, and a Ctrl-C typed meanwhile ends the run before
# the pipe does.
producers=(
  "head -n 200 '$log'; exec sleep 60"
  "while IFS= read -r line; do printf '%s\\n' \"\$line\"; sleep 0.02; done <'$log'; exec sleep 60"
)
for producer in "${producers[@]}"; do
  case_name="slow pipe: ${producer:0:12}"
  rm -rf "$work/exit" "$work/slow"
  mkdir -p "$work/slow"
  kill_session
  tmux new-session -d -s "$session" -x 80 -y 25 -c "$work" \
    "($producer) | (env TERM=xterm-256color '$tallex' -I - -O slow; echo EXIT=\$? >exit); sleep 60"
  wait_screen "Processing Input For Nov" 10 || fail "the lines that came are not on the screen: $(screen)"
  tmux send-keys -t "$session" C-c
  [ "$(wait_file "$work/exit" 10)" = "EXIT=130" ] || fail "Ctrl-C: $(cat "$work/exit" 2>/dev/null)"
done

# The JSON lines cannot go to the terminal that shows the screens.
case_name=json-to-the-terminal
rm -f "$work/exit"
kill_session
tmux new-session -d -s "$session" -x 80 -y 25 -c "$work" \
  "env TERM=xterm-256color '$tallex' --json - -I '$log' -O terminal 2>err.txt; echo EXIT=\$? >exit; sleep 60"
[ "$(wait_file "$work/exit")" = "EXIT=2" ] || fail "exit: $(cat "$work/exit" 2>/dev/null)"
grep -q -- "--batch or a file" "$work/err.txt" || fail "stderr: $(cat "$work/err.txt")"

case_name=batch
gzip -dc "$work/old.log.gz" | "$tallex" -I - -O "$work/batch" >"$work/stdout.txt" 2>/dev/null
status=$?
[ "$status" -eq 0 ] || fail "exit status $status"
same_reports "$work/batch"

finish piped_log_terminal
