#!/usr/bin/env bash
# What runs write stays out of git wherever they write it: reports and their
# temporaries, the printer file, screen traces and the exports, at the top
# of a clone and in a folder below it. Golden files, which are kept output,
# stay visible. Run in a scratch repository with the project's .gitignore.
set -uo pipefail
build=$1
src=$2
source "$src/tests/e2e/report_lib.bash"
use_programs generated_ignored "$build" tallex
command -v git >/dev/null || { echo "git not installed: skipped"; exit 0; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
repo=$work/repo
mkdir -p "$repo/examples" "$repo/tests/e2e/golden/views"
cp "$src/.gitignore" "$repo/"
cp "$src/examples/COM-AND.LOG" "$repo/COM-AND.LOG"
cp "$src/examples/COM-AND.LOG" "$repo/examples/COM-AND.LOG"
git -C "$repo" init -q

# At the top, as a run in the clone itself leaves them (the printer file is
# tallex.prn in the current folder); below it into the folders the README's
# examples name.
case_name=top
(cd "$repo" && env -u TALLEX_PRINTER "$tallex" --batch --keys "F2 F8" --trace-screens screens.txt \
  --csv figures --json months.jsonl --html years.html </dev/null >/dev/null 2>&1) || fail "run: status $?"
[ "$(count_reports "$repo")" = 4 ] && [ -s "$repo/tallex.prn" ] || fail "the run wrote no reports or printer file"
case_name=below
(cd "$repo/examples" && mkdir -p reports && "$tallex" --batch -O reports --by-year --trace-screens run.trace \
  --csv figures --json months.json </dev/null >/dev/null 2>&1) || fail "run: status $?"
# A temporary that a killed run leaves beside its report.
: >"$repo/examples/reports/1990/.tallex-STATS.120.a1b2c3"
# Kept output of runs.
cp "$src"/tests/e2e/golden/views/{STATS.110.masked,screens.txt} "$repo/tests/e2e/golden/views/"

case_name=status
seen=$(git -C "$repo" status --porcelain --untracked-files=all | sed 's/^?? //' | sort)
expected=$(printf '%s\n' .gitignore COM-AND.LOG examples/COM-AND.LOG \
  tests/e2e/golden/views/STATS.110.masked tests/e2e/golden/views/screens.txt | sort)
[ "$seen" = "$expected" ] || fail "git sees: $(comm -23 <(echo "$seen") <(echo "$expected") | tr '\n' ' ')" \
  "and misses: $(comm -13 <(echo "$seen") <(echo "$expected") | tr '\n' ' ')"
finish generated_ignored
