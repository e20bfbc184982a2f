#!/usr/bin/env bash
# The README's TALLEX examples run as shown: each code block's command lines
# (mkdir, zcat and tallex ones) in a folder of their own that holds only the
# logs (the generated decade.log and decade.log.gz, and the sample
# COM-AND.LOG), so a block that writes into a folder must make it.
set -uo pipefail
build=$1
src=$2
source "$src/tests/e2e/report_lib.bash"
use_programs readme_examples "$build" tallex loggen
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/logs"
ln -s "$tallex" "$work/bin/tallex"
"$loggen" --seed 5 --lines 20000 --start-year 1990 --years 10 >"$work/logs/decade.log"
gzip -9nc "$work/logs/decade.log" >"$work/logs/decade.log.gz"
cp "$src/examples/COM-AND.LOG" "$work/logs/"

# Block N's command lines into $work/block.N (the synopsis "tallex [-a] ..." is none).
awk -v out="$work/block" '
  /^```/ { inside = !inside; if (inside) n++; next }
  inside && /^(mkdir|zcat|tallex) / && !/^tallex \[/ { print > (out "." n) }
' "$src/README.md"
blocks=("$work"/block.*)
[ -e "${blocks[0]}" ] || { case_name=readme; fail "no examples found"; finish readme_examples; }

for block in "${blocks[@]}"; do
  case_name="block ${block##*.}"
  dir=$work/run.${block##*.}
  mkdir "$dir"
  cp "$work"/logs/* "$dir/"
  while IFS= read -r line; do
    (cd "$dir" && PATH="$work/bin:$PATH" bash -c "$line" </dev/null >/dev/null 2>"$dir.err") ||
      fail "'$line' ended with $?: $(head -n 2 "$dir.err")"
  done <"$block"
  echo "[$case_name] $(wc -l <"$block") command lines"
done
[ -n "$(find "$work"/run.* -path '*/reports/19*/STATS.*' -print -quit)" ] || { case_name=reports; fail "no year folders"; }
finish readme_examples
