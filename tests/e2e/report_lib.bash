# Shared by the fault and signal tests: failures counted per case, and the
# checks on the report files that a run leaves behind. Sourced, never run.

failures=0
case_name=setup
fail() {
  echo "FAIL [$case_name]: $*"
  failures=$((failures + 1))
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
