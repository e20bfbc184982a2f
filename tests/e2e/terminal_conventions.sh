#!/usr/bin/env bash
# TALLEX behaves as terminal programs are expected to: a misspelt option and a
# terminal that cannot show the screen are refused, the locale's charset is
# honoured (LC_ALL=C: the line-drawing set and ASCII), the printer file can be
# UTF-8, and a Ctrl-C during F8's notices ends the run at once.
set -uo pipefail
build=$1
src=$2
source "$src/tests/e2e/report_lib.bash"
use_programs terminal_conventions "$build" tallex
command -v tmux >/dev/null || { echo "terminal_conventions: tmux missing"; exit 1; }
log="$src/examples/COM-AND.LOG"

work=$(mktemp -d)
export TMUX_TMPDIR="$work"  # a private tmux server
session=conventions
source "$src/tests/e2e/tmux_lib.bash"
trap 'end_tmux_work "$work"' EXIT
exit_status() { wait_file "$1/exit" "$2"; }  # dir seconds
start() {  # dir, then the command line (environment first)
  local dir=$1
  shift
  mkdir -p "$dir/out"
  kill_session
  tmux new-session -d -s "$session" -x 80 -y 25 -c "$dir" \
    "printf 'BEFORE-TALLEX-MARKER\n'; env $* 2>'$dir/err'; echo \$? >'$dir/exit'; sleep 300"
}

# ---- a misspelt long option: the message and a pointer to --help, status 2 --
case_name=unknown_option
# In a folder of its own: a refusal that failed would write the reports there.
mkdir "$work/misspelt"
(cd "$work/misspelt" && exec "$tallex" --bacth -I "$log" >"$work/out.txt" 2>"$work/err.txt")
status=$?
[ -z "$(ls -A "$work/misspelt")" ] || fail "files written: $(ls -A "$work/misspelt")"
[ "$status" = 2 ] || fail "exit status $status"
[ "$(cat "$work/err.txt")" = "tallex: unknown option --bacth
Try 'tallex --help'." ] || fail "stderr: $(cat "$work/err.txt")"
[ -s "$work/out.txt" ] && fail "stdout written"

# ---- -h in a terminal stays the help screen, not the --help text -----------
case_name=help_screen
dir="$work/help"
start "$dir" TERM=xterm-256color "'$tallex' -s mono -h"
wait_screen "Any Key To Continue" 10 || fail "no help screen: $(screen)"
tmux send-keys -t "$session" Enter
[ "$(exit_status "$dir" 10)" = 0 ] || fail "exit status $(cat "$dir/exit")"
screen | grep -q "^Usage: tallex" && fail "the help text was printed in the terminal"

# ---- terminals that cannot place the cursor are refused like unknown ones ----
for term in dumb no-such-terminal; do
  case_name="TERM=$term"
  dir="$work/term-$term"
  start "$dir" TERM=$term "'$tallex' -I '$log' -O '$dir/out'"
  status=$(exit_status "$dir" 10)
  [ "$status" = 1 ] || fail "exit status $status"
  grep -qF -- "--batch" "$dir/err" || fail "the message does not name --batch: $(cat "$dir/err")"
  [ -z "$(ls "$dir/out")" ] || fail "reports written"
  sleep 0.2
  [ "$(screen | grep -cv '^$')" = 1 ] || fail "the screen was written to: $(screen)"
done

# ---- LC_ALL=C: line drawing and ASCII stand-ins, never UTF-8 ---------------
case_name=LC_ALL=C
dir="$work/c-locale"
start "$dir" LC_ALL=C TERM=xterm-256color TALLEX_PRINTER="'$dir/printer.prn'" TALLEX_PRINTER_CHARSET=utf-8 \
  "'$tallex' -I '$log' -O '$dir/out'"
if wait_screen "ESC to Continue" 20; then
  # The printer file follows TALLEX_PRINTER_CHARSET, not the locale.
  tmux send-keys -t "$session" F8
  wait_screen " Screen Printed " 5 || fail "F8 did not print"
  grep -qF "Calls╔═════" "$dir/printer.prn" || fail "the printer file is not UTF-8: $(grep Calls "$dir/printer.prn")"
  tmux send-keys -t "$session" F2
  wait_screen "Date     Time  Dir  Filename" 5 || fail "F2 list not shown"
  screen | LC_ALL=C grep -q $'[\x80-\xff]' && fail "bytes outside ASCII on the screen: $(screen | LC_ALL=C grep $'[\x80-\xff]' | head -2)"
  top=$(screen | sed -n 1p)
  [[ "$top" == " lq TALLEX 2.6 qqqq"*k ]] || fail "the frame is not drawn in line drawing: '$top'"
  # tmux marks line-drawing cells with a shift to the G1 set (SO).
  tmux capture-pane -e -p -t "$session" | sed -n 1p | grep -q $'\x0elq' || fail "the corner is not in the line-drawing set"
  screen | sed -n 25p | grep -qF "PgUp/^" || fail "the arrow has no ASCII stand-in: $(screen | sed -n 25p)"
  tmux send-keys -t "$session" F10
  [ "$(exit_status "$dir" 10)" = 0 ] || fail "exit status $(cat "$dir/exit")"
else
  fail "no month change shown: $(screen)"
fi

# ---- a Ctrl-C during F8's two notices ends the run at once -----------------
case_name=ctrl_c_while_printing
dir="$work/print-ctrl-c"
start "$dir" TERM=xterm-256color LC_ALL=C.UTF-8 TALLEX_PRINTER="'$dir/printer.prn'" "'$tallex' -I '$log' -O '$dir/out'"
if wait_screen "ESC to Continue" 20; then
  tmux send-keys -t "$session" F8
  wait_screen " Printing Screen " 5 || fail "no printing notice"
  started=$(date +%s%N)
  tmux send-keys -t "$session" C-c
  status=$(exit_status "$dir" 10)
  took=$((($(date +%s%N) - started) / 1000000))
  [ "$status" = 130 ] || fail "exit status $status"
  [ "$took" -lt 1000 ] || fail "the run went on for $took ms after Ctrl-C"
  sleep 0.2
  screen | grep -qF BEFORE-TALLEX-MARKER || fail "the terminal was not given back"
  [ "$(count_reports "$dir/out")" = 1 ] || fail "the open month's report is missing"
else
  fail "no month change shown: $(screen)"
fi

finish terminal_conventions
