#!/usr/bin/env bash
# Screens and reports stay byte for byte what they were when the digests in
# tests/e2e/sameness/ were taken: generated logs of both loggen profiles (the
# heavy one fills the abort, accessory and number lists, so thousands of
# "Too Many" boxes come and go), run in batch with several switch sets. The
# digests hold a hash of the log, of every block of 256 traced screens and
# of every report with its time stamp masked.
#   bash sameness.sh BUILD_DIR SOURCE_DIR
# UPDATE_SAMENESS=1 takes the digests anew with $REF_TALLEX (default: the
# build's own tallex). On a difference the first differing screen is shown
# when $REF_TALLEX is a program whose screens are the digests' (otherwise
# the whole differing block of the new trace is kept for reading).
set -euo pipefail
build=$(cd "${1:?BUILD_DIR}" && pwd)
src=$(cd "${2:?SOURCE_DIR}" && pwd)
digests="$src/tests/e2e/sameness"
ref=${REF_TALLEX:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$(dirname "$0")/report_lib.bash"
use_programs sameness "$build"
block=256

"$loggen" --profile heavy --seed 13 --lines 48000 --start-year 1993 --years 1 >"$work/heavy.log"
"$loggen" --seed 13 --lines 48000 --start-year 1993 --years 1 >"$work/normal.log"

# digest_of DIR: the log's hash, the screens' block hashes, the masked reports' hashes.
digest_of() {
  local dir=$1
  echo "log $(sha256sum <"$dir/log" | cut -c1-16)"
  python3 - "$dir/trace" "$block" <<'PY'
import hashlib, sys
path, size = sys.argv[1], int(sys.argv[2])
screens, h, n = 0, hashlib.sha256(), 0
with open(path, 'rb') as f:
    for line in f:
        h.update(line)
        if line == b'----\n':
            screens += 1
            n += 1
            if n == size:
                print('screens %d %s' % (screens, h.hexdigest()[:16]))
                h, n = hashlib.sha256(), 0
if n:
    print('screens %d %s' % (screens, h.hexdigest()[:16]))
print('total screens %d' % screens)
PY
  local f
  for f in "$dir"/reports/*; do
    [ -e "$f" ] || continue
    echo "report $(basename "$f") $(unstamped "$f" | sha256sum | cut -c1-16)"
  done
}

run() {  # PROGRAM DIR LOG SWITCHES...
  local program=$1 dir=$2 log=$3
  shift 3
  mkdir -p "$dir/reports"
  ln -sf "$log" "$dir/log"
  (cd "$dir" && "$program" --batch --trace-screens "$dir/trace" -I "$log" "$@" -O "$dir/reports" >/dev/null 2>&1) || true
}

# screen N TRACE: the Nth screen (from 1) of a trace.
screen() { awk -v n="$1" 'n == s + 1 { print } /^----$/ { s++ }' "$2"; }

check_case() {  # NAME LOG SWITCHES...
  local name=$1 log="$work/$2"
  shift 2
  local dir="$work/$name"
  run "$tallex" "$dir" "$log" "$@"
  digest_of "$dir" >"$dir/digest"
  if [ "${UPDATE_SAMENESS:-0}" = 1 ]; then
    if [ -n "$ref" ]; then
      run "$ref" "$work/ref-$name" "$log" "$@"
      digest_of "$work/ref-$name" >"$dir/digest"
    fi
    mkdir -p "$digests" && cp "$dir/digest" "$digests/$name"
    return
  fi
  if cmp -s "$digests/$name" "$dir/digest"; then
    echo "$name: $(grep '^total' "$dir/digest" | cut -d' ' -f3) screens and $(grep -c '^report' "$dir/digest") reports the same"
    return
  fi
  fail "$name ($*) differs from its digest:"
  diff "$digests/$name" "$dir/digest" | head -8
  local last
  last=$(diff <(grep '^screens' "$digests/$name") <(grep '^screens' "$dir/digest") | sed -n 's/^< screens \([0-9]*\).*/\1/p' | head -1)
  [ -n "$last" ] || return 0
  local from=$(((last - 1) / block * block + 1))
  if [ -n "$ref" ]; then
    run "$ref" "$work/ref-$name" "$log" "$@"
    local n
    for ((n = from; n <= last; n++)); do
      if ! cmp -s <(screen "$n" "$work/ref-$name/trace") <(screen "$n" "$dir/trace"); then
        echo "first differing screen: $n (reference, then this build)"
        diff <(screen "$n" "$work/ref-$name/trace") <(screen "$n" "$dir/trace") || true
        break
      fi
    done
  else
    local kept="$build/sameness-$name-screens.txt"
    awk -v a="$from" -v b="$last" 's + 1 >= a && s + 1 <= b { print } /^----$/ { s++ }' "$dir/trace" >"$kept"
    echo "screens $from to $last of this build kept in $kept (REF_TALLEX=program shows the first differing one)"
  fi
}

check_case heavy heavy.log
check_case heavy_mono heavy.log -s mono
check_case heavy_accumulate heavy.log -a
check_case heavy_service heavy.log -e Comp -a
check_case normal normal.log
check_case normal_uploads_window normal.log -b -u
[ "${UPDATE_SAMENESS:-0}" = 1 ] && { echo "sameness digests written to $digests"; exit 0; }
finish sameness
