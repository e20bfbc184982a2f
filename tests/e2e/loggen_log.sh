#!/usr/bin/env bash
# The log generator: the same arguments give the same bytes, the checked-in
# sample is what "--sample" makes, every field of every line stands at the
# column the analyser reads (after tab expansion), the lines are in time
# order, and no month exceeds the analyser's list limits.
#   bash loggen_log.sh BUILD_DIR SOURCE_DIR
set -uo pipefail
build=${1:?BUILD_DIR}
source_dir=${2:?SOURCE_DIR}
source "$(dirname "$0")/report_lib.bash"
use_programs loggen_log "$build" loggen
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

args=(--seed 7 --lines 60000 --start-year 1993 --years 2 --transfer-share 0.2)
"$loggen" "${args[@]}" >"$work/a.log"
"$loggen" "${args[@]}" >"$work/b.log"
cmp -s "$work/a.log" "$work/b.log" || fail "two runs with the same arguments differ"
"$loggen" --seed 8 "${args[@]:2}" | cmp -s - "$work/a.log" && fail "another seed gives the same log"
[ "$(wc -l <"$work/a.log")" -eq 60000 ] || fail "--lines 60000 gave $(wc -l <"$work/a.log") lines"
"$loggen" --sample | cmp -s - "$source_dir/examples/COM-AND.LOG" ||
  fail "examples/COM-AND.LOG is not what loggen --sample makes"

# check LOG: prints the kinds of line found, one per line, and exits 1 at the
# first misplaced field.
check() {
  LC_ALL=C awk '
    function expand(raw,    out, i, c) {
      out = ""
      for (i = 1; i <= length(raw) && i <= 132; i++) {
        c = substr(raw, i, 1)
        if (c == "\t") { do out = out " "; while (length(out) % 8 != 0) } else out = out c
      }
      return substr(out, 1, 132)
    }
    function col(c, n) { return substr(line, c + 1, n) }       # columns from 0
    function number_at(c) { return col(c, 40) ~ /^ *-?[0-9]/ }
    function bad(why) { printf "line %d: %s: [%s]\n", NR, why, line; failed = 1; exit 1 }
    {
      if (substr($0, length($0)) != "\r") bad("no CR LF")
      raw = substr($0, 1, length($0) - 1)
      if (length(raw) > 131) bad("longer than one read")
      if (index(raw, "\t")) seen["tab"] = 1
      line = expand(raw)
      if (col(0, 9) !~ /^[ 0-9][0-9]\/[0-9][0-9]\/[ 0-9][0-9] $/) bad("date")
      if (col(9, 8) !~ /^[0-9][0-9]:[0-9][0-9]:([0-9][0-9]|  )$/) bad("time")
      if (col(0, 1) == " ") seen["blank-padded month"] = 1
      y = col(6, 2) + 0; y += (y >= 80) ? 1900 : 2000
      stamp = sprintf("%04d%02d%02d%s", y, col(0, 2), col(3, 2), col(9, 5))
      if (stamp < last) bad("out of time order")
      last = stamp
      month = substr(stamp, 1, 6)
      msg = col(17, 200)
      if (msg ~ /^CONNECT: /) {
        kind = "connect"
        if (col(26, 1) == " ") bad("service name not at 26")
        services[month, col(26, 20)] = 1
        if (col(50, 4) ~ /^(14\.4|19\.2|38\.4|57\.6|115K)$/) seen["text rate"] = 1
        else if (col(48, 6) !~ /^ *(300|1200|2400|4800|7200|9600|12000|14400|19200|38400|57600|115200)$/) bad("rate at 48")
        if (col(26, 13) == "UNISON IBMSIG") seen["UNISON IBMSIG"] = 1
        if (col(26, 19) == "USNAVAL OBSERVATORY") seen["USNAVAL OBSERVATORY"] = 1
        if (match(line, /COM[0-9]/)) {
          number = substr(line, RSTART + 5)
          if (substr(line, RSTART + 4, 1) != " " || number !~ /^[0-9]/) bad("dial number not five after COM")
          numbers[month, number] = 1
        }
      } else if (msg ~ /^CONNECT [0-9]/) {
        kind = "connect result"
      } else if (msg ~ /^DISCONNECT/) {
        kind = "disconnect"
        if (col(28, 10) !~ /^\([0-9][0-9]:[0-9][0-9]:[0-9][0-9]\)$/) bad("duration at 28")
      } else if (msg ~ /^CARRIER dropped/) {
        kind = "carrier dropped"
        if (col(34, 10) !~ /^\([0-9][0-9]:[0-9][0-9]:[0-9][0-9]\)$/) bad("duration at 34")
      } else if (msg ~ /^(Upl|Dnl) /) {
        if (col(62, 1) == " ") bad("protocol not at 62")
        if (col(34, 13) == "COM-AND error") {
          kind = "COM-AND abort"; aborts[month]++
          if (!number_at(51)) bad("reason at 51")
        } else if (col(34, 9) == "DOS error") {
          kind = "DOS abort"; aborts[month]++
          if (!number_at(47)) bad("reason at 47")
        } else {
          kind = (col(15, 2) == "  ") ? "XFERCLOK transfer" : "transfer"
          transfers[month]++
          if (col(21, 1) == " " || col(33, 1) != " ") bad("file name at 21-33")
          if (!number_at(34) || col(34, 8) !~ /[0-9] ?$/) bad("bytes at 34")
          if (col(42, 10) !~ /^\([ 0-9][0-9]:[0-9][0-9]:[0-9][0-9]\)$/) bad("duration at 42-51")
          if (kind == "transfer" && !number_at(75)) bad("errors at 75")
          if (kind == "XFERCLOK transfer" && col(60, 1) != "%") bad("efficiency at 55-60")
        }
      } else if (msg ~ /^ACCESSORY/) {
        kind = "accessory"; accessories[month]++
        if (col(28, 1) == " " || col(52, 1) != " " || col(53, 1) == " ") bad("name at 28, file at 53")
      } else if (msg ~ /^\* BBS script loaded/) kind = "script"
      else if (msg ~ /^COM-AND loaded/) kind = "loaded"
      else if (msg ~ /^COM-AND exited/) kind = "exited"
      else if (msg ~ /^(COM-AND|CONNECT|DISCONNECT|CARRIER dropped|Upl |Dnl |ACCESSORY|\*)/) bad("other line that looks like an event")
      else kind = "other"
      seen[kind] = 1
    }
    END {
      if (failed) exit 1
      for (m in transfers) if (transfers[m] >= 700) { print "month " m ": " transfers[m] " transfers"; exit 1 }
      for (m in aborts) if (aborts[m] >= 500) { print "month " m ": " aborts[m] " aborts"; exit 1 }
      for (m in accessories) if (accessories[m] >= 500) { print "month " m ": " accessories[m] " accessories"; exit 1 }
      for (k in services) { split(k, p, SUBSEP); ns[p[1]]++ }
      for (k in numbers) { split(k, p, SUBSEP); nn[p[1]]++ }
      for (m in ns) if (ns[m] >= 500) { print "month " m ": " ns[m] " services"; exit 1 }
      for (m in nn) if (nn[m] >= 500) { print "month " m ": " nn[m] " numbers"; exit 1 }
      for (k in seen) print k
    }' "$1"
}

check "$work/a.log" >"$work/a.kinds" || fail "generated log: $(tail -n 1 "$work/a.kinds")"
check "$source_dir/examples/COM-AND.LOG" >"$work/sample.kinds" || fail "sample log: $(tail -n 1 "$work/sample.kinds")"
for kind in loaded exited other "connect result" connect "text rate" disconnect "carrier dropped" transfer \
  "XFERCLOK transfer" "COM-AND abort" "DOS abort" accessory script tab "blank-padded month" \
  "UNISON IBMSIG" "USNAVAL OBSERVATORY"; do
  grep -qxF "$kind" "$work/sample.kinds" || fail "the sample has no $kind line"
done

# A month of the benchmark's density stays below the transfer limit.
"$loggen" --seed 42 --lines 100000 --start-year 1989 --years 1 --transfer-share 0.2 >"$work/dense.log"
check "$work/dense.log" >"$work/dense.kinds" || fail "dense log: $(tail -n 1 "$work/dense.kinds")"

finish loggen_log
