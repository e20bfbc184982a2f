#!/usr/bin/env bash
# bench/run.sh BUILD_DIR [ROUNDS]
# Times a batch run of TALLEX over a generated log of a million lines (ten
# years, fewer than 700 transfers a month) against `wc -l` and a mawk script
# that sums bytes and seconds per protocol from the same columns, and
# measures the peak memory of TALLEX on 10,000 and 1,000,000 lines.
# Targets: TALLEX within 5x of wc -l, faster than mawk, the same peak memory
# (within 10 %) for both sizes, and under 16 MB. Also the log gzipped against
# zcat | wc -l, and (BENCH_REF_TALLEX=path) the plain log against an earlier build.
set -euo pipefail
build=$(cd "${1:?usage: bench/run.sh BUILD_DIR [ROUNDS]}" && pwd)
rounds=${2:-5}
here=$(cd "$(dirname "$0")" && pwd)
for program in tallex loggen; do
  [ -x "$build/$program" ] || { echo "bench: $build/$program is not built" >&2; exit 1; }
done
command -v mawk >/dev/null || { echo "bench: mawk is not installed" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LC_ALL=C

generate() {  # LINES FILE
  "$build/loggen" --seed 42 --lines "$1" --start-year 1989 --years 10 --transfer-share 0.2 >"$2"
}
generate 1000000 "$work/big.log"
generate 10000 "$work/small.log"

cat >"$work/per_protocol.awk" <<'AWK'
# Bytes and seconds per protocol from the transfer lines' fixed columns.
{
  kind = substr($0, 18, 4)
  if (kind != "Upl " && kind != "Dnl ") next
  protocol = substr($0, 63, 13)
  sub(/ +$/, "", protocol)
  bytes[protocol] += substr($0, 35) + 0
  seconds[protocol] += substr($0, 44, 2) * 3600 + substr($0, 47, 2) * 60 + substr($0, 50, 2)
}
END { for (p in bytes) printf "%-13s %14d %12d\n", p, bytes[p], seconds[p] }
AWK

# Wall-clock seconds of one run of the command, its output discarded.
seconds_of() {
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null 2>&1 </dev/null
  end=$(date +%s%N)
  echo $(((end - start) / 1000))  # microseconds
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

run_tallex() {  # LOG
  rm -rf "$work/out" && mkdir "$work/out"
  (cd "$work" && "$build/tallex" --batch -I "$1" -O "$work/out")
}
run_wc() { wc -l "$1"; }
run_mawk() { mawk -f "$work/per_protocol.awk" "$1"; }

declare -A samples
for ((round = 1; round <= rounds; round++)); do
  for tool in tallex wc mawk; do
    samples[$tool]+="$(seconds_of "run_$tool" "$work/big.log") "
  done
done
reports=$(find "$work/out" -name 'STATS.*' | wc -l)

declare -A med
for tool in tallex wc mawk; do
  med[$tool]=$(tr ' ' '\n' <<<"${samples[$tool]}" | grep . | median)
done

# Peak memory: /usr/bin/time -v where it exists, else a small getrusage wrapper.
if [ -x /usr/bin/time ] && /usr/bin/time -v true >/dev/null 2>&1; then
  measure=(/usr/bin/time -v)
else
  "${CXX:-c++}" -O2 -o "$work/peak_rss" "$here/peak_rss.cpp"
  measure=("$work/peak_rss")
fi
peak_kb() {  # LOG
  rm -rf "$work/out" && mkdir "$work/out"
  (cd "$work" && "${measure[@]}" "$build/tallex" --batch -I "$1" -O "$work/out" 2>&1 >/dev/null </dev/null) |
    awk -F: '/Maximum resident set size/ { gsub(/ /, "", $2); print $2 }'
}
small_kb=$(peak_kb "$work/small.log")
big_kb=$(peak_kb "$work/big.log")

transfers=$(mawk 'substr($0, 18, 4) == "Upl " || substr($0, 18, 4) == "Dnl "' "$work/big.log" | wc -l)
echo "log: 1,000,000 lines over ten years, $transfers transfer lines, $reports monthly reports written"
echo "median of $rounds rounds (seconds):"
for tool in tallex wc mawk; do
  awk -v t="$tool" -v us="${med[$tool]}" 'BEGIN { printf "  %-7s %8.3f\n", t, us / 1e6 }'
done
awk -v a="${med[tallex]}" -v w="${med[wc]}" -v m="${med[mawk]}" -v s="$small_kb" -v b="$big_kb" 'BEGIN {
  rw = a / w; rm = a / m; grow = (b - s) / s * 100
  printf "tallex / wc   %6.2f   (target: within 5x)        %s\n", rw, rw <= 5 ? "met" : "MISSED"
  printf "tallex / mawk %6.2f   (target: below 1)          %s\n", rm, rm < 1 ? "met" : "MISSED"
  printf "peak memory: %d kB on 10,000 lines, %d kB on 1,000,000 lines (%+.1f %%)\n", s, b, grow
  printf "  same within 10 %%: %s; under 16 MB: %s\n", (grow <= 10 && grow >= -10) ? "met" : "MISSED",
         (b < 16384 && s < 16384) ? "met" : "MISSED"
}'

# The same log compressed: TALLEX reading the .gz against zcat | wc -l, which
# only inflates and counts. With BENCH_REF_TALLEX set to an earlier build, the
# plain log is also timed with it, to show the plain path kept its speed.
gzip -c "$work/big.log" >"$work/big.log.gz"
run_zcat_wc() { zcat "$1" | wc -l; }
run_ref() {
  rm -rf "$work/out" && mkdir "$work/out"
  (cd "$work" && "$BENCH_REF_TALLEX" --batch -I "$1" -O "$work/out")
}
gz_samples="" zcat_samples="" ref_samples=""
for ((round = 1; round <= rounds; round++)); do
  gz_samples+="$(seconds_of run_tallex "$work/big.log.gz") "
  zcat_samples+="$(seconds_of run_zcat_wc "$work/big.log.gz") "
  [ -z "${BENCH_REF_TALLEX:-}" ] || ref_samples+="$(seconds_of run_ref "$work/big.log") "
done
awk -v g="$(tr ' ' '\n' <<<"$gz_samples" | grep . | median)" -v z="$(tr ' ' '\n' <<<"$zcat_samples" | grep . | median)" \
    -v p="${med[tallex]}" 'BEGIN {
  printf "gzip log: tallex %.3f s, zcat | wc -l %.3f s: ratio %.2f; the plain log %.3f s\n", g / 1e6, z / 1e6, g / z, p / 1e6
}'
if [ -n "$ref_samples" ]; then
  awk -v r="$(tr ' ' '\n' <<<"$ref_samples" | grep . | median)" -v p="${med[tallex]}" 'BEGIN {
    printf "plain log: tallex %.3f s, the earlier build %.3f s: ratio %.2f (target: at most 1.05)  %s\n", p / 1e6, r / 1e6, p / r, p / r <= 1.05 ? "met" : "MISSED"
  }'
fi

# The same log shown in a real terminal (tmux, 80x25). Esc is typed ahead
# for every month change, so the run goes through without waiting for a
# person; the batch run types the same Esc keys by itself.
if command -v tmux >/dev/null; then
  export TMUX_TMPDIR="$work"
  escapes=$(printf 'Escape %.0s' $(seq 1 400))
  terminal_us() {  # [command]: the run, or what a session costs without TALLEX
    rm -rf "$work/out" "$work/done" && mkdir "$work/out"
    local start end command=${1:-"'$build/tallex' -I '$work/big.log' -O '$work/out'"}
    start=$(date +%s%N)
    tmux new-session -d -s bench -x 80 -y 25 -c "$work" \
      "env TERM=xterm-256color $command; touch '$work/done'; sleep 60"
    # shellcheck disable=SC2086
    tmux send-keys -t bench $escapes
    until [ -e "$work/done" ]; do sleep 0.002; done
    end=$(date +%s%N)
    tmux kill-session -t bench
    echo $(((end - start) / 1000))
  }
  term_samples="" session_samples=""
  for ((round = 1; round <= rounds; round++)); do
    term_samples+="$(terminal_us) "
    session_samples+="$(terminal_us true) "
  done
  # The time of starting and ending a tmux session is not TALLEX's.
  t=$(awk -v a="$(tr ' ' '\n' <<<"$term_samples" | grep . | median)" \
          -v b="$(tr ' ' '\n' <<<"$session_samples" | grep . | median)" 'BEGIN { print a - b }')
  awk -v t="$t" -v b="${med[tallex]}" 'BEGIN {
    r = t / b
    printf "terminal (tmux) %.3f s against batch %.3f s: ratio %.2f (target: at most 1.25)  %s\n", t / 1e6, b / 1e6, r, r <= 1.25 ? "met" : "MISSED"
  }'
fi
