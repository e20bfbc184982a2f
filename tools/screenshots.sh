#!/usr/bin/env bash
# Runs TALLEX on the sample log in a real terminal (tmux, 80x25), captures a
# few screens and puts them into README.md between the "screens" markers.
# Usage: tools/screenshots.sh [BUILD_DIR]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$here/build}"
session="tallex-shots-$$"
work=$(mktemp -d)
trap 'tmux kill-session -t "$session" 2>/dev/null || true; rm -rf "$work"' EXIT

wait_for() {  # text, seconds
  for _ in $(seq 1 $(( $2 * 10 ))); do
    tmux capture-pane -p -t "$session" | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  echo "timed out waiting for: $1" >&2
  tmux capture-pane -p -t "$session" >&2
  return 1
}
shot() {  # title
  { echo "**$1**"; echo; echo '```'; tmux capture-pane -p -t "$session" | sed 's/[[:space:]]*$//'; echo '```'; echo; } >>"$work/shots.md"
}

cp "$here/examples/ftp.cfg" "$work/"
tmux new-session -d -s "$session" -x 80 -y 25 -c "$work" \
  "env TERM=xterm-256color LC_ALL=C.UTF-8 '$build/tallex' -I '$here/examples/COM-AND.LOG' -O '$work'; sleep 30"
wait_for "ESC to Continue" 20
shot "The processing screen at the end of the first month, with the viewer's menu bar"
tmux send-keys -t "$session" F2
wait_for "File Transfers" 5
shot "F2: the month's file transfers, with the protocol legend"
tmux send-keys -t "$session" Escape
sleep 0.3
tmux send-keys -t "$session" F6
wait_for "Protocol Efficiency" 5
shot "F6: protocol efficiency chart"
tmux send-keys -t "$session" Escape
sleep 0.3
tmux send-keys -t "$session" F10
sleep 0.5

python3 - "$here/README.md" "$work/shots.md" <<'PY'
import sys, re
readme, shots = sys.argv[1], open(sys.argv[2]).read()
text = open(readme).read()
start, end = "<!-- screens: made by tools/screenshots.sh from TALLEX running in tmux -->", "<!-- /screens -->"
i, j = text.index(start) + len(start), text.index(end)
open(readme, "w").write(text[:i] + "\n" + shots + text[j:])
PY
echo "README.md updated"
