# Shared by the end-to-end tests: the programs they run, failures counted
# per case, and the checks on the report files that a run leaves behind.
# Sourced, never run.

# Sets a variable named after each program (tallex and loggen when none is
# named) to its path in BUILD_DIR and ends the test when one is missing.
# A sanitizer report must not pass for a documented exit status.
use_programs() {  # test name, build dir, program...
  local test=$1 build=$2 program
  shift 2
  [ $# -gt 0 ] || set -- tallex loggen
  for program in "$@"; do
    printf -v "$program" '%s' "$build/$program"
    [ -x "$build/$program" ] || { echo "$test: $build/$program not built"; exit 1; }
  done
  export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}exitcode=86"
  export UBSAN_OPTIONS="${UBSAN_OPTIONS:+$UBSAN_OPTIONS:}halt_on_error=1:exitcode=87"
  export LC_ALL=C
}

failures=0
case_name=""
fail() {
  echo "FAIL${case_name:+ [$case_name]}: $*"
  failures=$((failures + 1))
}

# Ends the test: status 1 when a check failed.
finish() {  # test name
  if [ "$failures" -gt 0 ]; then
    echo "$1: $failures failure(s)"
    exit 1
  fi
  echo "$1: ok"
}

# The report names of DIR in the order of the months they hold (names are
# STATS.MMY, and the test logs' years all end in different digits).
reports_in_order() {
  local f
  for f in "$1"/STATS.*; do
    [ -e "$f" ] || [ -L "$f" ] || continue
    f=${f##*/}
    echo "${f:8:1}${f:6:2} $f"
  done | sort | cut -d' ' -f2
}

count_reports() {
  local files=("$1"/STATS.*)
  [ -e "${files[0]}" ] && echo ${#files[@]} || echo 0
}

# The report with the date and time of its stamp masked (the same length, so
# that a cut report is still a prefix of its masked whole).
unstamped() {
  sed -E $'s/^TALLEX 2\\.6 [A-Z][a-z]{2} [A-Z][a-z]{2} [0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{4}\r$/TALLEX 2.6 Www Mmm dd hh:mm:ss yyyy\r/' "$1"
}

same_report() { cmp -s <(unstamped "$1") <(unstamped "$2"); }

# feed_then_stall LINES LOG PIDFILE, in the background into a FIFO that
# TALLEX reads as its own job (so that `wait` gives TALLEX's status, not a
# pipeline's): the log's first LINES lines, then the FIFO stays open with
# nothing more, like a log still being written. Its pid is in PIDFILE once
# every line is written; killing it ends the log.
feed_then_stall() {
  head -n "$1" "$2"
  echo "$BASHPID" >"$3"
  exec sleep 120
}
