#!/usr/bin/env bash
# The terminal back end on a real terminal (tmux): keys in, screen out, and
# the terminal handed back as it was found.
set -euo pipefail
build=$1
demo="$build/test-programs/screen_demo"
command -v tmux >/dev/null || { echo "tmux not installed: skipped"; exit 0; }
[ -x "$demo" ] || { echo "screen_demo not built"; exit 1; }

export LC_ALL=C.UTF-8
socket="tallex-keys-$$"
work=$(mktemp -d)
tm() { tmux -u -L "$socket" -f /dev/null "$@"; }
cleanup() { tm kill-server 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  echo "---- screen ----"
  tm capture-pane -p -t demo || true
  exit 1
}
screen() { tm capture-pane -p -t demo; }
row() { screen | sed -n "$(($1 + 1))p"; }
cells() {  # row column count: the characters there (columns from 0)
  local line
  line=$(row "$1")
  printf '%s' "${line:$2:$3}"
}
wait_for() {  # pattern [seconds]
  local tries=$(( ${2:-5} * 10 ))
  for ((i = 0; i < tries; i++)); do
    screen | grep -q -- "$1" && return 0
    sleep 0.1
  done
  return 1
}
wait_gone() {
  for ((i = 0; i < 50; i++)); do
    screen | grep -q -- "$1" || return 0
    sleep 0.1
  done
  return 1
}
# Starts the demo from a fresh shell prompt after a marker line.
run_demo() {  # arguments for screen_demo
  tm send-keys -t demo "clear; echo BEFORE-MARK; s0=\$(stty -g); TIMEFORMAT='CPU %U %S'; time $demo $*; echo EXIT=\$?; [ \"\$s0\" = \"\$(stty -g)\" ] && echo STTY-SAME" Enter
  wait_for "Type keys; Esc ends." || fail "the demo did not draw its window"
}

tm new-session -d -s demo -x 80 -y 25 "bash --norc --noprofile"
tm set-option -t demo remain-on-exit on
sleep 0.3

# --- 1. frame, glyphs, colours, clock and keys ---------------------------
run_demo
[ "$(cells 2 5 4)" = "╔══ " ] || fail "no double-line frame at the top left"
row 2 | grep -q "═ Screen demo ═" || fail "no title on the frame"
[ "$(cells 11 5 1)" = "╚" ] && [ "$(cells 11 54 1)" = "╝" ] || fail "no double-line frame at the bottom"
row 10 | grep -q "█▓▒░ ↑↓ éß" || fail "CP437 glyphs not drawn as Unicode"
tm capture-pane -e -p -t demo | sed -n 3p | grep -q $'\e\\[[0-9;]*44' || fail "the window is not on a blue background"

clock_pattern='^ {70}[0-2][0-9]:[0-5][0-9]:[0-5][0-9]$'
# The clock may come a frame after the window: wait for it.
for _ in $(seq 1 50); do
  first=$(row 24)
  [[ $first =~ $clock_pattern ]] && break
  sleep 0.1
done
[[ $first =~ $clock_pattern ]] || fail "no clock at row 24 column 70: '$first'"
sleep 2.2
second=$(row 24)
[[ $second =~ $clock_pattern ]] && [ "$first" != "$second" ] || fail "the clock does not run ('$first' then '$second')"

tm send-keys -t demo F1 F2 F3 F4 F5 F6 F7 F8 F9 F10
wait_for "Keys: 13B 13C 13D 13E 13F 140 141 142 143 144" || fail "function keys"
tm send-keys -t demo Home End PgUp PgDn Up Down Left Right
wait_for "147 14F 149 151 148 150 14B 14D" || fail "cursor keys"
tm send-keys -t demo a Z Enter
tm send-keys -t demo -l 'é'
wait_for "61 5A D 82" || fail "ordinary keys, Enter and UTF-8 input"
tm send-keys -t demo Escape
wait_for "EXIT=0" || fail "Esc did not end the demo"
screen | grep -q "BEFORE-MARK" || fail "the screen from before was not restored"
screen | grep -q "STTY-SAME" || fail "the terminal modes were not restored"
screen | grep -q "╔" && fail "the demo's screen is left behind"
cpu=$(screen | grep "^CPU " | tail -1)
awk -v line="$cpu" 'BEGIN { split(line, f, " "); exit !(f[2] + f[3] < 0.5) }' || fail "waiting for keys used the CPU: $cpu"

# --- 2. -V leaves a blank screen --------------------------------------------
run_demo -V
tm send-keys -t demo x Escape
wait_for "EXIT=0" || fail "Esc did not end the demo (-V)"
screen | grep -q "BEFORE-MARK" && fail "-V restored the old screen"
row 0 | grep -q "^screen_demo ended: 78 *$" || fail "-V did not leave a blank screen with the cursor at the top"
screen | grep -q "STTY-SAME" || fail "the terminal modes were not restored (-V)"

# --- 3. Ctrl-C ends the program through its exit path --------------------------
run_demo
tm send-keys -t demo C-c
wait_for "EXIT=3" || fail "Ctrl-C did not reach the interrupt handler"
screen | grep -q "BEFORE-MARK" || fail "the screen was not restored after Ctrl-C"
screen | grep -q "STTY-SAME" || fail "the terminal modes were not restored after Ctrl-C"

# --- 4. a small terminal shows a notice; growing back repaints ---------------
run_demo
tm resize-window -t demo -x 60 -y 20
wait_for "TALLEX needs a terminal of at least 80 x 25;" || fail "no notice on a 60 x 20 terminal"
wait_for "this one is 60 x 20" || fail "the notice does not give the size"
tm send-keys -t demo q
tm resize-window -t demo -x 80 -y 25
wait_for "Keys: 71" || fail "no full repaint after growing back (or the key typed meanwhile was lost)"
[ "$(cells 2 5 1)" = "╔" ] || fail "the frame is missing after the repaint"
tm send-keys -t demo Escape
wait_for "EXIT=0" || fail "Esc did not end the demo after the resize"

# --- 5. ESC and the rest of PgDn 50 ms apart: one key within ESCDELAY ---------
# (One tmux command line, so that the gap is the sleep's; a loaded machine can
# only make it longer, so the default case gets three tries.)
split_pgdn() { tm send-keys -t demo Escape \; run-shell "sleep 0.05" \; send-keys -t demo -l '[6~'; }
for try in 1 2 3; do
  run_demo
  split_pgdn
  wait_for "Keys: 151 " 2 && break
  [ $try = 3 ] && fail "a PgDn split by 50 ms is not PgDn with the default ESCDELAY"
  wait_for "EXIT=" || fail "the demo did not end on a lone Esc"
done
tm send-keys -t demo Escape
wait_for "EXIT=0" || fail "Esc did not end the demo (split PgDn)"
tm send-keys -t demo "export ESCDELAY=20" Enter
run_demo
tm send-keys -t demo F1
wait_for "Keys: 13B" || fail "F1 (ESCDELAY=20)"
split_pgdn
wait_for "EXIT=0" || fail "with ESCDELAY=20 the ESC 50 ms before the rest is not the Esc key"
screen | grep -q "screen_demo ended: 13B *$" || fail "the rest of the split PgDn made a key (ESCDELAY=20)"
tm send-keys -t demo "unset ESCDELAY" Enter

# --- 6. Ctrl-Z stops the job with the terminal given back; fg repaints --------
# (The demo alone on its line: a stopped job ends the rest of a list.)
tm send-keys -t demo "clear; echo BEFORE-MARK; s0=\$(stty -g)" Enter
tm send-keys -t demo "$demo" Enter
wait_for "Type keys; Esc ends." || fail "the demo did not draw its window (Ctrl-Z)"
tm send-keys -t demo a
wait_for "Keys: 61" || fail "a key before Ctrl-Z"
tm send-keys -t demo C-z
wait_for "Stopped" || fail "Ctrl-Z did not stop the job"
screen | grep -q "BEFORE-MARK" || fail "the screen from before was not given back on Ctrl-Z"
screen | grep -q "Keys: 61" && fail "the demo's screen stayed on Ctrl-Z"
tm send-keys -t demo "[ \"\$s0\" = \"\$(stty -g)\" ] && echo STTY-SAME-STOPPED" Enter
wait_for "^STTY-SAME-STOPPED" || fail "the terminal modes were not given back on Ctrl-Z"
tm send-keys -t demo "fg" Enter
wait_for "Keys: 61" || fail "fg did not repaint the demo's screen"
[ "$(cells 2 5 1)" = "╔" ] || fail "the frame is missing after fg"
tm send-keys -t demo b
wait_for "Keys: 61 62" || fail "keys after fg"
tm send-keys -t demo Escape
wait_for "^screen_demo ended: 61 62" || fail "Esc did not end the demo after fg"

# The demo started as a job and brought to the front, its pid kept.
demo_in_front() {  # what the case is called
  tm send-keys -t demo "clear; $demo & echo \$! >'$work/demo.pid'" Enter
  tm send-keys -t demo "fg" Enter
  wait_for "Type keys; Esc ends." || fail "the demo did not draw its window ($1)"
}

# SIGTSTP from elsewhere (kill -TSTP) stops it the same way.
demo_in_front SIGTSTP
kill -TSTP "$(cat "$work/demo.pid")"
wait_for "Stopped" || fail "SIGTSTP did not stop the job"
screen | grep -q "Type keys; Esc ends." && fail "the demo's screen stayed on SIGTSTP"
tm send-keys -t demo "fg" Enter
wait_for "Type keys; Esc ends." || fail "fg did not repaint the demo's screen (SIGTSTP)"
tm send-keys -t demo c Escape
wait_for "^screen_demo ended: 63" || fail "keys after SIGTSTP and fg"

# SIGSTOP, which cannot be caught: the shell writes over the screen; on fg
# (SIGCONT) the whole screen and the modes are taken back.
demo_in_front SIGSTOP
kill -STOP "$(cat "$work/demo.pid")"
wait_for "Stopped" || fail "SIGSTOP did not stop the job"
tm send-keys -t demo "fg" Enter
wait_gone "Stopped" || fail "fg after SIGSTOP did not repaint the screen: $(screen)"
[ "$(cells 2 5 1)" = "╔" ] || fail "the frame is missing after SIGSTOP and fg"
tm send-keys -t demo d Escape
wait_for "^screen_demo ended: 64" || fail "keys after SIGSTOP and fg"

# --- 7. monochrome looks with MONO and on a 256-colour terminal type -----------
tm send-keys -t demo "export MONO=" Enter
run_demo
tm capture-pane -e -p -t demo | sed -n 3p | grep -q $'\e\\[[0-9;]*44' && fail "MONO still shows colours"
tm send-keys -t demo Escape
wait_for "EXIT=0" || fail "Esc did not end the demo (MONO)"
tm send-keys -t demo "unset MONO; export TERM=tmux-256color" Enter
run_demo
tm capture-pane -e -p -t demo | sed -n 3p | grep -q $'\e\\[[0-9;]*44' || fail "no colours on tmux-256color"
tm send-keys -t demo F1 Escape
wait_for "EXIT=0" || fail "Esc did not end the demo (tmux-256color)"
screen | grep -q "screen_demo ended: 13B" || fail "F1 on tmux-256color"

echo "terminal keys ok"
