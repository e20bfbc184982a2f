# Shared by the tests that drive a real terminal through tmux: what the
# screen of the test's session ($session) shows, and waits on it and on the
# file that the session's command line writes when the program ends.
# Sourced, never run.

screen() { tmux capture-pane -p -t "$session" 2>/dev/null; }

# Status 1 when TEXT is not on the screen within SECONDS (10).
wait_screen() {  # text [seconds]
  local _
  for _ in $(seq 1 $((${2:-10} * 20))); do
    screen | grep -qF -- "$1" && return 0
    sleep 0.05
  done
  return 1
}

# What FILE holds once it is written, or "hung" when it is still empty after
# SECONDS (10).
wait_file() {  # file [seconds]
  local _
  for _ in $(seq 1 $((${2:-10} * 20))); do
    [ -s "$1" ] && { cat "$1"; return; }
    sleep 0.05
  done
  echo hung
}

# Ends the test's session ($session) and keeps the private server up: a
# server whose last session ends exits, and a session made in that moment
# fails with "server exited unexpectedly".
kill_session() {
  tmux set-option -s exit-empty off 2>/dev/null || true
  tmux kill-session -t "$session" 2>/dev/null || true
}

# Ends the private tmux server and removes the test's work directory. The
# server's shells get their hang-up only as it goes and may still write there
# for a moment, so the removal is tried again until it holds; a directory that
# cannot be removed never turns a passed test into a failed one.
end_tmux_work() {  # dir
  local _
  tmux kill-server 2>/dev/null || true
  for _ in $(seq 1 40); do
    rm -rf "$1" 2>/dev/null && [ ! -e "$1" ] && return 0
    sleep 0.05
  done
  echo "note: $1 could not be removed" >&2
  return 0
}
