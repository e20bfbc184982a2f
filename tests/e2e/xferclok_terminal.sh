#!/usr/bin/env bash
# XFERCLOK started from an interactive shell in a real terminal (tmux): the
# command has the terminal, so Ctrl-C typed there ends the command (logged
# as an aborted transfer, exit 130) and Ctrl-Z stops the job until "fg"; a
# SIGTERM during the wait for a key gives the terminal back in its own modes;
# that wait reads the terminal, never standard input on a modem line.
#   bash xferclok_terminal.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:?BUILD_DIR}" && pwd)
xferclok=$build/xferclok
source "$(dirname "$0")/tmux_lib.bash"
[ -x "$xferclok" ] || { echo "xferclok not built"; exit 1; }
for tool in tmux socat; do
  command -v $tool >/dev/null || { echo "$tool missing (tools/ensure-packages.sh installs it)"; exit 1; }
done

work=$(mktemp -d)
session="xferclok-e2e-$$"
export TMUX_TMPDIR="$work"  # a private tmux server
socat_pid=""
trap '[ -z "$socat_pid" ] || kill "$socat_pid" 2>/dev/null; end_tmux_work "$work"' EXIT
cd "$work"

fail() { echo "FAIL: $*" >&2; echo "--- screen:" >&2; tmux capture-pane -p -t "$session" >&2 || true; exit 1; }
wait_for() { wait_screen "$@" || fail "timed out waiting for: $1"; }  # text [seconds]
type_line() { tmux send-keys -t "$session" -l "$1"; tmux send-keys -t "$session" Enter; }
# Until XFERCLOK has set the terminal for its wait for one key.
wait_key_wait() {
  local tty _
  tty=$(tmux display -p -t "$session" '#{pane_tty}')
  for _ in $(seq 1 200); do
    stty -a <"$tty" 2>/dev/null | grep -q -- '-icanon' && return 0
    sleep 0.05
  done
  fail "XFERCLOK never waited for a key"
}
# Markers are printed as $((6*7))word so that the typed line never matches them.

head -c 2400 /dev/zero >x.zip
tmux new-session -d -s "$session" -x 100 -y 30 -c "$work" \
  "env -i PATH='$PATH' HOME='$work' TERM=xterm TZ=UTC TIMLOG='$work/timing.log' HISTFILE=/dev/null PS1='ready$ ' bash --norc --noprofile -i"
wait_for 'ready$'

# Ctrl-C reaches the command only: XFERCLOK logs the cut transfer as an abort
# and reports the command's end by SIGINT.
type_line "'$xferclok' Dnl x.zip 9600 ZMODEM 'echo \$((6*7))started; sleep 30'; echo status=\$((6*7))\$?"
wait_for 42started
sleep 1.2
tmux send-keys -t "$session" C-c
wait_for "status=42130"
[ "$(wc -l <timing.log)" = 1 ] || fail "the transfer was not logged once: $(cat -A timing.log)"
[ "$(cut -c35-47 timing.log)" = "COM-AND error" ] || fail "the cut transfer is not an abort: $(cat -A timing.log)"

# Ctrl-Z stops the job and gives the shell the terminal; fg lets it finish.
type_line "'$xferclok' Upl x.zip 9600 ZMODEM 'echo \$((6*7))going; sleep 2; echo \$((6*7))done'"
wait_for 42going
tmux send-keys -t "$session" C-z
wait_for Stopped
type_line "echo \$((6*7))prompt"
wait_for 42prompt
type_line "fg; echo status=\$((6*7))\$?"
wait_for 42done 10
wait_for "status=420"
[ "$(wc -l <timing.log)" = 2 ] || fail "the resumed transfer was not logged: $(cat -A timing.log)"

# A function key answers the wait after an error whole: none of its bytes is
# left for the shell to read as typed text.
tmux send-keys -t "$session" C-l
type_line "env -u TIMLOG '$xferclok' Dnl x.zip 9600 ZMODEM true; echo status=\$((6*7))\$?"
wait_for "Set Environment Variable TIMLOG"
wait_key_wait
tmux send-keys -t "$session" F5
wait_for "status=421"
type_line "echo \$((6*7))after"
wait_for 42after
screen | grep -qF '[15~' && fail "the rest of F5 reached the shell"

# Standard input on a modem line (a pty pair of socat's) on which a byte of
# the remote's waits: the key is read from the terminal, and the byte is
# still on the line for the next program.
socat pty,raw,echo=0,link="$work/line" pty,raw,echo=0,link="$work/remote" 2>socat.err &
socat_pid=$!
for _ in $(seq 600); do [ -e line ] && [ -e remote ] && break; sleep 0.05; done
[ -e line ] && [ -e remote ] || fail "socat made no pty pair: $(cat socat.err)"
exec 9<>remote  # held open: a remote end that closes would end the pair
printf m >&9
tmux send-keys -t "$session" C-l
type_line "env -u TIMLOG '$xferclok' Dnl x.zip 9600 ZMODEM true <line; echo status=\$((6*7))\$?; timeout 20 head -c 1 <line >after.txt; echo \$((6*7))read"
wait_for "Set Environment Variable TIMLOG"
wait_key_wait
tmux send-keys -t "$session" k
wait_for "status=421"
wait_for 42read 30
[ "$(cat after.txt)" = m ] || fail "the byte on standard input was taken: '$(cat after.txt)'"
exec 9>&-

# SIGTERM while XFERCLOK waits for a key after an error: the terminal's
# modes come back, the exit status is 143.
type_line "env -u TIMLOG '$xferclok' Dnl x.zip 9600 ZMODEM true; echo status=\$((6*7))\$?; stty -a | tr ' ' '\n' | grep -xE -- '-?(icanon|echo)' | tr '\n' ' '; echo"
wait_for "Set Environment Variable TIMLOG"
shell=$(tmux display -p -t "$session" '#{pane_pid}')
waiting=""
for _ in $(seq 100); do
  waiting=$(ps -o pid=,args= --ppid "$shell" | awk -v p="$xferclok" 'index($0, p) { print $1 }')
  [ -n "$waiting" ] && break
  sleep 0.05
done
[ -n "$waiting" ] || fail "no waiting xferclok found"
wait_key_wait
kill -TERM "$waiting"
wait_for "status=42143"
wait_for "icanon echo"
echo "xferclok in a terminal ok"
