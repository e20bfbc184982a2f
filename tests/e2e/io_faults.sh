#!/usr/bin/env bash
# Input and report file faults through the batch program: an input that is
# missing or a directory, a missing report directory, a report that cannot be
# opened in the middle of the run, links at report names, reports that cannot
# be written (a full device, a file size limit, a name taken meanwhile), a
# screen trace that cannot be written, closed standard descriptors and an
# input that is deleted while it is read.
#   bash io_faults.sh BUILD_DIR SOURCE_DIR
set -uo pipefail
build=$(cd "${1:?BUILD_DIR}" && pwd)
source "$(dirname "$0")/report_lib.bash"
use_programs io_faults "$build"

work=$(mktemp -d)
mounted=""
pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill -9 "$pid" 2>/dev/null; done
  [ -z "$mounted" ] || umount "$mounted" 2>/dev/null
  chmod -R u+w "$work" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT


# run OUT ARGS...: the batch program in the work directory with a screen
# trace; sets status. (Paths in message boxes are kept short, so that the
# box does not break them over two lines.)
run() {
  local out=$1
  shift
  (cd "$work" && exec timeout 300 "$tallex" --batch --trace-screens "$out.trace" "$@" </dev/null >"$out.stdout" 2>"$out.stderr")
  status=$?
}

expect_status() {  # expected, output prefix
  [ "$status" = "$1" ] || { fail "exit status $status, expected $1"; sed -n 1,10p "$2.stderr"; }
}

# The names that stderr says could not be written, in month order.
write_failures() {
  sed -n 's|^tallex: cannot write report .*/\(STATS\.[0-9]*\): .*|\1|p' "$1" |
    while read -r name; do echo "${name:8:1}${name:6:2} $name"; done | sort | cut -d' ' -f2
}

log="$work/COM-AND.LOG"
"$loggen" --seed 11 --lines 300000 --years 3 >"$log" || { echo "loggen failed"; exit 1; }
ref="$work/reference"
mkdir -p "$ref"
run "$ref" -I "$log" -O "$ref"
[ "$status" = 0 ] || { echo "the reference run failed ($status)"; cat "$ref.stderr"; exit 1; }
mapfile -t months < <(reports_in_order "$ref")
[ "${#months[@]}" -ge 12 ] || { echo "reference run: only ${#months[@]} reports"; exit 1; }

# ------------------------------------------------------------ the run cannot start

mkdir -p "$work/logs"
# NAME|INPUT|OUTPUT DIRECTORY|MESSAGE (paths relative to the work directory)
start_cases=(
  "input_missing|none.log|o1| Cannot Access Input File [none.log] "
  "input_directory|logs|o2| Cannot Open Input Path [logs] "
  "output_missing|COM-AND.LOG|nowhere| Cannot Open Output Path [nowhere/${months[0]}] "
)
for entry in "${start_cases[@]}"; do
  IFS='|' read -r case_name input output message <<<"$entry"
  [ "$case_name" = output_missing ] || mkdir -p "$work/$output"
  run "$work/$case_name" -I "$input" -O "$output"
  expect_status 1 "$work/$case_name"
  grep -qF -- "$message" "$work/$case_name.trace" || fail "no message box \"$message\""
  path=${message#*[}
  grep -qF -- "${path%]*}" "$work/$case_name.stderr" || fail "stderr does not name ${path%]*}: $(cat "$work/$case_name.stderr")"
  if [ "$case_name" = output_missing ]; then
    [ ! -e "$work/$output" ] || fail "the missing directory was made"
  else
    [ -z "$(ls -A "$work/$output")" ] || fail "files written: $(ls "$work/$output")"
  fi
  [ "$(count_reports "$work")" = 0 ] || fail "a report went to the current directory"
done

# ------------------------------------------------------------ an output that is the input

# Before a report, the screen trace or the printer file is written, it is
# compared with the log by device and inode; the same file is refused and the
# log is left as it was: a report when its month comes (exit status 1), the
# trace and the printer file before anything is read or written (2), as is a
# trace where a report goes.
mkdir -p "$work/same/o"
# NAME|LOG (in $work/same)|ARGS|TALLEX_PRINTER|STATUS|STDERR
same_cases=(
  "log_named_as_a_report|o/${months[0]}|-I o/${months[0]} -O o|p.prn|1|will not write report o/${months[0]} over the input file"
  "trace_is_the_log|COM-AND.LOG|--trace-screens COM-AND.LOG|p.prn|2|will not write --trace-screens COM-AND.LOG over the log COM-AND.LOG"
  "trace_through_a_link|COM-AND.LOG|--trace-screens link.log|p.prn|2|will not write --trace-screens link.log over the log COM-AND.LOG"
  "trace_is_a_log_argument|b.log|--trace-screens b.log a.log b.log|p.prn|2|will not write --trace-screens b.log over the log b.log"
  "trace_onto_a_report|COM-AND.LOG|--trace-screens o/${months[0]} -O o|p.prn|2|will not write --trace-screens o/${months[0]} where a month's report goes (STATS.MMY in o)"
  "printer_is_the_log|COM-AND.LOG||link.log|2|will not write the printer file link.log over the log COM-AND.LOG"
)
for entry in "${same_cases[@]}"; do
  IFS='|' read -r case_name input args printer expected message <<<"$entry"
  rm -rf "$work/same"/* && mkdir -p "$work/same/o"
  cp "$log" "$work/same/$input"
  ln -s "$input" "$work/same/link.log"
  # shellcheck disable=SC2086  # ARGS are separate words
  (cd "$work/same" && TALLEX_PRINTER=$printer exec timeout 300 "$tallex" --batch $args </dev/null >/dev/null 2>"$work/$case_name.stderr")
  status=$?
  expect_status "$expected" "$work/$case_name"
  grep -qxF "tallex: $message" "$work/$case_name.stderr" || fail "stderr: $(head -c 300 "$work/$case_name.stderr")"
  cmp -s "$log" "$work/same/$input" || fail "the log was changed"
  [ -z "$(find "$work/same" -name 'STATS.*' ! -path "$work/same/$input")" ] || fail "a report was written"
done

# ------------------------------------------------------------ long paths

# -I and -O are kept whole up to the Linux limit: cut, they would name
# another directory and log (both exist here, at 121 and 131 characters).
case_name=long_paths_kept_whole
long=paths/$(printf 'd%.0s' $(seq 1 200))
mkdir -p "$work/$long" "$work/${long:0:121}"
cp "$log" "$work/$long.log"
: >"$work/${long:0:131}"
run "$work/long_paths" -I "$long.log" -O "$long"
expect_status 0 "$work/long_paths"
[ "$(count_reports "$work/$long")" = "${#months[@]}" ] || fail "$(count_reports "$work/$long") reports in the named directory"
[ "$(count_reports "$work/${long:0:121}")" = 0 ] || fail "reports went to the cut directory"
# Longer than a Linux path can be: refused, nothing written.
too_long=$(printf 'x%.0s' $(seq 1 4200))
for switch in -I -O; do
  case_name=path_too_long_$switch
  if [ "$switch" = -I ]; then run "$work/too_long$switch" -I "$too_long"; else run "$work/too_long$switch" -I "$log" -O "$too_long"; fi
  expect_status 1 "$work/too_long$switch"
  grep -q "^tallex: $([ "$switch" = -I ] && echo input || echo output) path too long (over 4095 characters): x" \
    "$work/too_long$switch.stderr" || fail "stderr: $(head -c 200 "$work/too_long$switch.stderr")"
  grep -qF "Path Too Long (over 4095 characters)" "$work/too_long$switch.trace" || fail "no message box"
  [ "$(count_reports "$work")" = 0 ] || fail "a report was written"
done

# ------------------------------------------------------------ a report cannot be opened

# The run into DIR (relative to the work directory) ends at the second month
# with the message, the first report as it would be, and no other report
# (LEFT: the names left in the directory).
check_open_failure() {
  local dir=$1 left=$2 out="$work/$1"
  expect_status 1 "$out"
  grep -qF -- " Cannot Open Output Path [$dir/${months[1]}] " "$out.trace" ||
    fail "no message box \" Cannot Open Output Path [$dir/${months[1]}] \""
  grep -qF -- "$dir/${months[1]}" "$out.stderr" || fail "stderr does not name $dir/${months[1]}"
  same_report "$out/${months[0]}" "$ref/${months[0]}" || fail "${months[0]} differs from the reference run"
  [ "$(reports_in_order "$out" | tr '\n' ' ')" = "$left" ] || fail "reports left: $(reports_in_order "$out" | tr '\n' ' ')"
  echo "[$case_name] stopped at ${months[1]}"
}

# A directory stands where the second month's report goes.
case_name=report_path_is_directory
mkdir -p "$work/o3/${months[1]}"
run "$work/o3" -I COM-AND.LOG -O o3
check_open_failure o3 "${months[0]} ${months[1]} "

# The report directory becomes read-only once the first report is open (root
# writes there all the same). The log comes through a pipe that holds the
# second month back until then.
case_name=directory_made_read_only
if [ "$(id -u)" = 0 ]; then
  echo "[$case_name] skipped: root writes in a read-only directory"
else
  out="$work/o4"
  mkdir -p "$out"
  mkfifo "$work/pipe"
  first_month_bytes=$(grep -a -b -m1 "^${months[1]:6:2}/" "$log" | cut -d: -f1)
  {
    head -c "$first_month_bytes" "$log"
    for _ in $(seq 1 1200); do [ -e "$out/${months[0]}" ] && break; sleep 0.05; done
    chmod a-w "$out"
    tail -c +$((first_month_bytes + 1)) "$log"
  } >"$work/pipe" 2>/dev/null &
  pids+=("$!")
  run "$out" -I pipe -O o4
  chmod u+w "$out"
  check_open_failure o4 "${months[0]} "
fi

# ------------------------------------------------------------ a report cannot be written

# After the run into OUT, whose reports FAILED (month order, space separated)
# could not be written: the others equal the reference; each failed name
# keeps what it held before the run (KEPT: "old" for the planted old
# reports, "none" for nothing, "directory" for a directory); stderr names
# exactly the failed ones, no temporary is left, and the exit status is 1.
check_write_failures() {
  local out=$1 failed=$2 kept=$3 name
  expect_status 1 "$out"
  [ "$(write_failures "$out.stderr" | tr '\n' ' ')" = "$failed" ] ||
    fail "stderr names \"$(write_failures "$out.stderr" | tr '\n' ' ')\", expected \"$failed\": $(head -c 600 "$out.stderr")"
  for name in "${months[@]}"; do
    if [[ " $failed" != *" $name "* ]]; then
      same_report "$out/$name" "$ref/$name" || fail "$name differs from the reference run"
      continue
    fi
    case $kept in
      old) [ "$(cat "$out/$name")" = "old $name" ] || fail "$name lost the report it had" ;;
      none) [ ! -e "$out/$name" ] || fail "$name was left cut" ;;
      directory) [ -d "$out/$name" ] || fail "$name is no longer the directory" ;;
    esac
  done
  [ -z "$(find "$out" -name '.tallex-*')" ] || fail "temporaries left: $(find "$out" -name '.tallex-*')"
  echo "[$case_name] not written: $failed"
}

# Old reports under every month's name, as an earlier run leaves them.
plant_old_reports() {
  local name
  for name in "${months[@]}"; do printf 'old %s' "$name" >"$1/$name"; done
}

# Every month's report in OUT, each as the reference run wrote it.
all_like_reference() {
  local out=$1 name
  [ "$(reports_in_order "$out" | tr '\n' ' ')" = "${months[*]} " ] || fail "reports: $(reports_in_order "$out" | tr '\n' ' ')"
  for name in "${months[@]}"; do
    same_report "$out/$name" "$ref/$name" || fail "$name differs from the reference run"
  done
}

# Links at two report names (to a file of the user's and to /dev/full) are
# replaced by the reports, not written through.
case_name=links_at_report_names
out="$work/$case_name"
mkdir -p "$out"
printf 'keep me\n' >"$work/victim.txt"
ln -s ../victim.txt "$out/${months[0]}"
ln -s /dev/full "$out/${months[1]}"
run "$out" -I "$log" -O "$out"
expect_status 0 "$out"
[ "$(cat "$work/victim.txt")" = "keep me" ] || fail "the file behind the link was written"
[ ! -L "$out/${months[0]}" ] && [ ! -L "$out/${months[1]}" ] || fail "a link is still there"
all_like_reference "$out"

# A directory takes the second month's name while that report is written
# (the log comes through a pipe that holds the third month back until then):
# that report cannot be put in place, and the run goes on.
case_name=report_name_taken_meanwhile
out="$work/$case_name"
mkdir -p "$out"
mkfifo "$work/pipe2"
third_month_bytes=$(grep -a -b -m1 "^${months[2]:6:2}/" "$log" | cut -d: -f1)
{
  head -c "$third_month_bytes" "$log"
  for _ in $(seq 1 1200); do [ -n "$(find "$out" -name ".tallex-${months[1]}.*")" ] && break; sleep 0.05; done
  mkdir "$out/${months[1]}"
  tail -c +$((third_month_bytes + 1)) "$log"
} >"$work/pipe2" 2>/dev/null &
pids+=("$!")
run "$out" -I pipe2 -O "$out"
check_write_failures "$out" "${months[1]} " directory
grep -q "^tallex: cannot write report $out/${months[1]}: Is a directory$" "$out.stderr" ||
  fail "stderr does not give the cause: $(cat "$out.stderr")"

# A file size limit that some reports pass: the others keep the old report
# of their name whole.
case_name=file_size_limit
out="$work/$case_name"
mkdir -p "$out"
plant_old_reports "$out"
limit_kib=$(stat -c %s "$ref"/STATS.* | sort -n | awk '{ size[NR] = $1 } END { print int(size[int(NR / 2)] / 1024) }')
too_big=$(for name in "${months[@]}"; do [ "$(stat -c %s "$ref/$name")" -gt $((limit_kib * 1024)) ] && echo "$name"; done | tr '\n' ' ')
# (No screen trace here: the limit would cut it as well.)
(trap '' XFSZ; ulimit -f "$limit_kib"; exec timeout 300 "$tallex" --batch -I "$log" -O "$out" </dev/null >/dev/null 2>"$out.stderr")
status=$?
check_write_failures "$out" "$too_big" old
grep -q ": File too large$" "$out.stderr" || fail "stderr does not give the cause: $(head -c 300 "$out.stderr")"

# A small file system that fills up during the third report: that one and
# every later one that does not fit the page left are not written, and the
# run still reads to the end.
case_name=device_fills_up
out="$work/$case_name"
mkdir -p "$out"
pages() { echo $((($(stat -c %s "$1") + 4095) / 4096)); }
size=$((($(pages "$ref/${months[0]}") + $(pages "$ref/${months[1]}") + 1) * 4096))
if mount -t tmpfs -o "size=$size" tmpfs "$out" 2>/dev/null; then
  mounted="$out"
  run "$out" -I "$log" -O "$out"
  check_write_failures "$out" "$(for name in "${months[@]:2}"; do
    [ "$(stat -c %s "$ref/$name")" -gt 4096 ] && printf '%s ' "$name"; done)" none
  grep -q ": No space left on device$" "$out.stderr" || fail "stderr does not give the cause: $(head -c 300 "$out.stderr")"
  umount "$out" && mounted=""
else
  echo "[$case_name] skipped: cannot mount a tmpfs here"
fi

# ------------------------------------------------------------ the screen trace cannot be written

# A failed trace write is told once; tracing stops and the run goes on to
# write every report, and ends with status 1. A reader that goes away (the
# trace on a pipe into "head") is such a failure too, not a kill.
# NAME|TRACE|CAUSE
trace_cases=(
  "trace_on_full_device|/dev/full|No space left on device"
  "trace_reader_goes_away|/dev/stdout|Broken pipe"
)
for entry in "${trace_cases[@]}"; do
  IFS='|' read -r case_name trace cause <<<"$entry"
  out="$work/$case_name"
  mkdir -p "$out"
  (cd "$work" && timeout 300 "$tallex" --batch --trace-screens "$trace" -I "$log" -O "$out" </dev/null 2>"$out.stderr" |
    head -c 100 >/dev/null; exit "${PIPESTATUS[0]}")
  status=$?
  expect_status 1 "$out"
  [ "$(cat "$out.stderr")" = "tallex: cannot write the screen trace $trace: $cause" ] ||
    fail "stderr: $(head -c 300 "$out.stderr")"
  all_like_reference "$out"
  echo "[$case_name] status $status"
done

# ------------------------------------------------------------ closed standard descriptors

# Started with descriptor 0, 1 or 2 closed, a run goes as with all three open:
# no file it opens takes a standard number. (The second month's report
# cannot be opened: the line that stderr gets must not land in the trace.)
fd_run() {  # directory, the closed descriptor or "none"
  local dir=$1
  mkdir -p "$dir/o/${months[1]}"
  cd "$dir" || return
  case $2 in
    0) timeout 300 "$tallex" --batch --trace-screens trace -I "$log" -O o <&- >/dev/null 2>stderr ;;
    1) timeout 300 "$tallex" --batch --trace-screens trace -I "$log" -O o </dev/null >&- 2>stderr ;;
    2) timeout 300 "$tallex" --batch --trace-screens trace -I "$log" -O o </dev/null >/dev/null 2>&- ;;
    none) timeout 300 "$tallex" --batch --trace-screens trace -I "$log" -O o </dev/null >/dev/null 2>stderr ;;
  esac
  status=$?
  cd - >/dev/null || return
}
case_name=all_descriptors_open
fd_run "$work/fd_none" none
expect_status 1 "$work/fd_none/"
for fd in 0 1 2; do
  case_name=descriptor_${fd}_closed
  dir="$work/fd_$fd"
  fd_run "$dir" "$fd"
  expect_status 1 "$dir/"
  cmp -s "$dir/trace" "$work/fd_none/trace" || fail "the screen trace differs from a run with all descriptors open"
  same_report "$dir/o/${months[0]}" "$ref/${months[0]}" || fail "${months[0]} differs from the reference run"
  if [ "$fd" != 2 ]; then
    cmp -s "$dir/stderr" "$work/fd_none/stderr" || fail "stderr: $(head -c 300 "$dir/stderr")"
  fi
done

# ------------------------------------------------------------ the JSON Lines' reader

# An export to standard output whose reader has gone (the pipe's read end is
# closed before the first month is written) ends the run as other tools end:
# no message, status 141, the first month's report, written before its JSON
# line, kept. With standard output closed at the start, "--json -" is refused
# before anything is read.
case_name=json_reader_gone
out="$work/$case_name"
mkdir -p "$out"
status=$(cd "$work" && python3 - "$tallex" "$log" "$out" <<'PY'
import os, subprocess, sys
tallex, log, out = sys.argv[1:]
read_end, write_end = os.pipe()
os.close(read_end)
with open(out + ".stderr", "wb") as err:
    p = subprocess.run([tallex, "--batch", "--json", "-", "-I", log, "-O", out],
                       stdin=subprocess.DEVNULL, stdout=write_end, stderr=err, timeout=300)
print(p.returncode)
PY
)
expect_status 141 "$out"
[ -s "$out.stderr" ] && fail "stderr: $(head -c 300 "$out.stderr")"
[ "$(reports_in_order "$out" | tr '\n' ' ')" = "${months[0]} " ] || fail "reports: $(reports_in_order "$out" | tr '\n' ' ')"
same_report "$out/${months[0]}" "$ref/${months[0]}" || fail "${months[0]} differs from the reference run"
echo "[$case_name] status $status"

# The page goes to standard output whole; with standard output closed at
# the start, "--json -" and "--html -" are refused before anything is read.
case_name=html_on_stdout
out="$work/$case_name"
mkdir -p "$out"
(cd "$work" && timeout 300 "$tallex" --batch --html - -I "$log" -O "$out" </dev/null >"$out.html" 2>"$out.stderr")
status=$?
expect_status 0 "$out"
head -c 15 "$out.html" | grep -qx '<!DOCTYPE html>' || fail "stdout: $(head -c 100 "$out.html")"
tail -c 8 "$out.html" | grep -qx '</html>' || fail "the page is cut: $(tail -c 100 "$out.html")"

for option in --json --html; do
  case_name=${option#--}_on_closed_stdout
  out="$work/$case_name"
  mkdir -p "$out"
  (cd "$work" && timeout 300 "$tallex" --batch "$option" - -I "$log" -O "$out" </dev/null >&- 2>"$out.stderr")
  status=$?
  expect_status 1 "$out"
  [ "$(cat "$out.stderr")" = "tallex: cannot open export standard output: Bad file descriptor" ] ||
    fail "stderr: $(head -c 300 "$out.stderr")"
  [ -z "$(ls -A "$out")" ] || fail "written: $(ls -A "$out" | head -3)"
  echo "[$case_name] status $status"
done

# ------------------------------------------------------------ the input goes away

# The log is deleted while it is read (the program is held still meanwhile,
# so that this falls in the middle of the run): the open file is still read
# to its end, and every report is as usual.
case_name=input_deleted
out="$work/$case_name"
mkdir -p "$out"
cp "$log" "$work/doomed.log"
"$tallex" --batch -I "$work/doomed.log" -O "$out" </dev/null >/dev/null 2>"$out.stderr" &
pid=$!
pids+=("$pid")
for _ in $(seq 1 6000); do
  [ "$(count_reports "$out")" -ge 2 ] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.005
done
if kill -STOP "$pid" 2>/dev/null; then
  written=$(count_reports "$out")
  rm "$work/doomed.log"
  kill -CONT "$pid"
  [ "$written" -lt "${#months[@]}" ] || fail "the log was deleted after the run had read it"
  echo "[$case_name] deleted with $written of ${#months[@]} reports begun"
else
  fail "the run ended before the log was deleted"
fi
wait "$pid"
status=$?
expect_status 0 "$out"
all_like_reference "$out"

finish io_faults
