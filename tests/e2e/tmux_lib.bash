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
