#!/usr/bin/env bash
# bench/run.sh BUILD_DIR [ROUNDS]
# Times TALLEX over two generated logs of a million lines each (ten years):
#   bench  loggen's normal profile, no month past a list limit;
#   heavy  loggen's heavy profile: most months past the abort and accessory
#          lists, some past the number list, so tens of thousands of
#          "Too Many" boxes each wait for a key.
# Against `wc -l` and a mawk script over the transfer lines' columns, in
# rounds that interleave the tools; medians of ROUNDS (default 5). Then the
# same runs in a real terminal (tmux, 80x25) typing as many keys as the log
# needs, and the peak memory on 10,000 and 1,000,000 lines; and the peak
# memory with every export (--csv, --json, --html) on heavy logs of 10,000
# lines, 1,000,000 lines and forty years.
# Also, on both logs, a run with all four exports at once (--by-year --csv
# --json --html) against the plain run.
# Targets: bench <= 8x wc -l, heavy <= 12x wc -l; both <= 0.6x mawk (0.4x
# the stretch); all four exports <= 1.5x the plain run; terminal <= 1.1x
# batch (also timed with ESCDELAY=5: with the default the last pasted Esc
# waits its 100 ms); peak memory flat and under 16 MB, with every export too.
# Last, the bench log gzipped against zcat | wc -l, and (BENCH_REF_TALLEX=path)
# the plain log against an earlier build.
set -euo pipefail
build=$(cd "${1:?usage: bench/run.sh BUILD_DIR [ROUNDS]}" && pwd)
rounds=${2:-5}
here=$(cd "$(dirname "$0")" && pwd)
for program in tallex loggen; do
  [ -x "$build/$program" ] || { echo "bench: $build/$program is not built" >&2; exit 1; }
done
command -v mawk >/dev/null || { echo "bench: mawk is not installed" >&2; exit 1; }

work=$(mktemp -d)
trap 'tmux -L "bench-$$" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
export LC_ALL=C
logs=(bench heavy)

generate() {  # PROFILE LINES FILE
  "$build/loggen" --profile "$([ "$1" = heavy ] && echo heavy || echo normal)" --seed 42 --lines "$2" \
    --start-year 1989 --years 10 --transfer-share 0.2 >"$3"
}
for log in "${logs[@]}"; do
  generate "$log" 1000000 "$work/$log.log"
  generate "$log" 10000 "$work/$log-small.log"
done

# Bytes, seconds and count per protocol from the transfer lines' columns:
# no regular expression per line, substr only.
cat >"$work/peer.awk" <<'AWK'
substr($0,18,4)=="Upl " || substr($0,18,4)=="Dnl " { p=substr($0,63,13); b[p]+=substr($0,35,8)+0; s[p]+=substr($0,44,2)*3600+substr($0,47,2)*60+substr($0,50,2); n[p]++ } END { for (p in b) printf "%-13s %d %d %d\n", p, n[p], b[p], s[p] }
AWK

# Wall-clock microseconds of one run of the command, its output discarded.
micros_of() {
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null 2>&1 </dev/null
  end=$(date +%s%N)
  echo $(((end - start) / 1000))
}
median() { tr ' ' '\n' | grep . | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

run_tallex() {  # LOG
  rm -rf "$work/out" && mkdir "$work/out"
  (cd "$work" && "$build/tallex" --batch -I "$1" -O "$work/out")
}
run_exports() {  # LOG: the plain run with all four exports
  rm -rf "$work/out" && mkdir "$work/out"
  (cd "$work" && "$build/tallex" --batch -I "$1" -O "$work/out" --by-year --csv "$work/out/csv" \
    --json "$work/out/all.json" --html "$work/out/page.html")
}
run_wc() { wc -l "$1"; }
run_mawk() { mawk -f "$work/peer.awk" "$1"; }

declare -A samples med keys
for ((round = 1; round <= rounds; round++)); do
  for log in "${logs[@]}"; do
    for tool in tallex exports wc mawk; do
      samples[$log.$tool]+="$(micros_of "run_$tool" "$work/$log.log") "
    done
  done
done
for log in "${logs[@]}"; do
  for tool in tallex exports wc mawk; do med[$log.$tool]=$(median <<<"${samples[$log.$tool]}"); done
  # Every screen traced is one key read: the keys the terminal run must type.
  keys[$log]=$(cd "$work" && rm -rf out && mkdir out &&
    "$build/tallex" --batch --trace-screens /dev/stdout -I "$work/$log.log" -O "$work/out" 2>/dev/null | grep -c '^----$')
done

# Peak memory: /usr/bin/time -v where it exists, else a small getrusage wrapper.
if [ -x /usr/bin/time ] && /usr/bin/time -v true >/dev/null 2>&1; then
  measure=(/usr/bin/time -v)
else
  "${CXX:-c++}" -O2 -o "$work/peak_rss" "$here/peak_rss.cpp"
  measure=("$work/peak_rss")
fi
peak_kb() {  # LOG [TALLEX OPTIONS...]
  local log=$1
  shift
  rm -rf "$work/out" && mkdir -p "$work/out/csv"
  (cd "$work" && "${measure[@]}" "$build/tallex" --batch -I "$log" -O "$work/out" "$@" 2>&1 >/dev/null </dev/null) |
    awk -F: '/Maximum resident set size/ { gsub(/ /, "", $2); print $2 }'
}

# The same runs on a real terminal: the log's keys (Esc for each: a box
# takes any key, the month menu goes on with Esc) pasted into the pane at
# once, so TALLEX finds them typed ahead, never waiting for a person.
terminal_us() {  # LOG KEYS [session]: the run, or a session taking the same keys without TALLEX
  local log=$1 n=$2 start end
  local command="'$build/tallex' -I '$log' -O '$work/out'"
  # The last pasted Esc is told from a sequence's start only after ESCDELAY.
  [ -z "${ESCDELAY:-}" ] || command="ESCDELAY=$ESCDELAY $command"
  [ -z "${3:-}" ] || command="stty raw -echo; head -c $n >/dev/null"
  rm -rf "$work/out" "$work/done" && mkdir "$work/out"
  head -c "$n" /dev/zero | tr '\0' '\033' >"$work/keys"
  start=$(date +%s%N)
  tmux -L "bench-$$" new-session -d -s bench -x 80 -y 25 -c "$work" \
    "env TERM=xterm-256color $command; touch '$work/done'; sleep 600"
  tmux -L "bench-$$" load-buffer -b keys "$work/keys"
  tmux -L "bench-$$" paste-buffer -d -b keys -t bench
  until [ -e "$work/done" ]; do sleep 0.002; done
  end=$(date +%s%N)
  tmux -L "bench-$$" kill-session -t bench
  echo $(((end - start) / 1000))
}

echo "median of $rounds rounds, seconds (wall clock):"
for log in "${logs[@]}"; do
  transfers=$(mawk 'substr($0, 18, 4) == "Upl " || substr($0, 18, 4) == "Dnl "' "$work/$log.log" | wc -l)
  small_kb=$(peak_kb "$work/$log-small.log")
  big_kb=$(peak_kb "$work/$log.log")
  term=""
  if command -v tmux >/dev/null; then
    term_samples="" short_samples="" session_samples=""
    for ((round = 1; round <= rounds; round++)); do
      term_samples+="$(terminal_us "$work/$log.log" "${keys[$log]}") "
      short_samples+="$(ESCDELAY=5 terminal_us "$work/$log.log" "${keys[$log]}") "
      session_samples+="$(terminal_us "$work/$log.log" "${keys[$log]}" session) "
    done
    # Starting and ending a tmux session, and handing it the keys, are not TALLEX's time.
    term=$(awk -v a="$(median <<<"$term_samples")" -v b="$(median <<<"$session_samples")" 'BEGIN { print a - b }')
    short=$(awk -v a="$(median <<<"$short_samples")" -v b="$(median <<<"$session_samples")" 'BEGIN { print a - b }')
  fi
  if [ "$log" = bench ]; then wc_target=8; else wc_target=12; fi
  awk -v name="$log" -v n="$transfers" -v k="${keys[$log]}" -v a="${med[$log.tallex]}" -v w="${med[$log.wc]}" \
      -v m="${med[$log.mawk]}" -v x="${med[$log.exports]}" -v tw="$wc_target" -v t="$term" -v e="${short:-}" \
      -v s="$small_kb" -v b="$big_kb" 'BEGIN {
    printf "%s log: 1,000,000 lines, %d transfer lines, %d key reads\n", name, n, k
    printf "  tallex %.3f   all four exports %.3f   wc -l %.3f   mawk %.3f\n", a / 1e6, x / 1e6, w / 1e6, m / 1e6
    rw = a / w; rm = a / m; rx = x / a
    printf "  tallex / wc -l  %6.2f  (target <= %s)   %s\n", rw, tw, rw <= tw ? "met" : "MISSED"
    printf "  tallex / mawk   %6.2f  (target <= 0.6, stretch 0.4)  %s\n", rm,
           rm <= 0.4 ? "met, stretch too" : rm <= 0.6 ? "met" : "MISSED"
    printf "  all four exports (--by-year --csv --json --html) / plain  %5.2f  (target <= 1.5)  %s\n", rx,
           rx <= 1.5 ? "met" : "MISSED"
    if (t != "") {
      r = t / a
      printf "  terminal (tmux) %.3f s: %.2f x batch (target <= 1.1)   %s\n", t / 1e6, r, r <= 1.1 ? "met" : "MISSED"
      r = e / a
      printf "  terminal, ESCDELAY=5 %.3f s: %.2f x batch (target <= 1.1)   %s\n", e / 1e6, r, r <= 1.1 ? "met" : "MISSED"
    }
    grow = (b - s) / s * 100
    printf "  peak memory %d kB on 10,000 lines, %d kB on 1,000,000 (%+.1f %%): %s\n", s, b, grow,
           (grow <= 10 && grow >= -10 && b < 16384 && s < 16384) ? "flat, under 16 MB: met" : "MISSED"
  }'
done

# Every export at once keeps per-month sums only: its peak memory must not
# grow with the log's length, however many years it spans.
"$build/loggen" --profile heavy --seed 42 --lines 2000000 --start-year 1980 --years 40 --transfer-share 0.2 \
  >"$work/heavy-40y.log"
exports=(--csv "$work/out/csv" --json "$work/out/all.json" --html "$work/out/page.html")
export_kb=()
for log in heavy-small heavy heavy-40y; do export_kb+=("$(peak_kb "$work/$log.log" "${exports[@]}")"); done
awk -v s="${export_kb[0]}" -v b="${export_kb[1]}" -v y="${export_kb[2]}" 'BEGIN {
  printf "every export, heavy logs: peak memory %d kB on 10,000 lines, %d kB on 1,000,000, %d kB on forty years: %s\n",
         s, b, y, (s < 16384 && b < 16384 && y < 16384) ? "under 16 MB: met" : "MISSED"
}'

# The bench log gzipped: TALLEX reading the .gz against zcat | wc -l, which
# only inflates and counts. With BENCH_REF_TALLEX set to an earlier build,
# the plain log is timed with it too, to show the plain path kept its speed.
gzip -c "$work/bench.log" >"$work/bench.log.gz"
run_zcat_wc() { zcat "$1" | wc -l; }
run_ref() {
  rm -rf "$work/out" && mkdir "$work/out"
  (cd "$work" && "$BENCH_REF_TALLEX" --batch -I "$1" -O "$work/out")
}
gz_samples="" zcat_samples="" plain_samples="" ref_samples=""
for ((round = 1; round <= rounds; round++)); do
  gz_samples+="$(micros_of run_tallex "$work/bench.log.gz") "
  zcat_samples+="$(micros_of run_zcat_wc "$work/bench.log.gz") "
  if [ -n "${BENCH_REF_TALLEX:-}" ]; then
    plain_samples+="$(micros_of run_tallex "$work/bench.log") "
    ref_samples+="$(micros_of run_ref "$work/bench.log") "
  fi
done
awk -v g="$(median <<<"$gz_samples")" -v z="$(median <<<"$zcat_samples")" -v p="${med[bench.tallex]}" 'BEGIN {
  printf "gzip log: tallex %.3f s, zcat | wc -l %.3f s: %.2f x (target <= 1.0)   %s; the plain log %.3f s\n", g / 1e6, z / 1e6,
         g / z, g / z <= 1.0 ? "met" : "MISSED", p / 1e6
}'
if [ -n "$ref_samples" ]; then
  awk -v p="$(median <<<"$plain_samples")" -v r="$(median <<<"$ref_samples")" 'BEGIN {
    printf "plain log: tallex %.3f s, %s %.3f s: %.2f x (target <= 1.05)   %s\n", p / 1e6, "the earlier build", r / 1e6, p / r,
           p / r <= 1.05 ? "met" : "MISSED"
  }'
fi
