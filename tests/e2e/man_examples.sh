#!/usr/bin/env bash
# Every command in the EXAMPLES of both manual pages, as man shows it, runs
# and does what its text says. The commands run in a scratch directory that
# holds the sample log as COM-AND.LOG; HOME is a scratch one, /var/log/comand
# stands for a directory under the scratch one, and sz and rz are stand-ins
# that send and receive without a modem. An example runs with no terminal,
# so tallex runs as in --batch.
set -uo pipefail
build=$1
src=$2
source "$src/tests/e2e/report_lib.bash"
use_programs man_examples "$build" tallex xferclok
command -v man >/dev/null || { echo "man_examples: man missing"; exit 1; }
# Under faketime (a run of the suite on a faked date) man's seccomp sandbox
# refuses the calls of the preloaded library, and man prints nothing.
case ${LD_PRELOAD:-} in *faketime*) export MAN_DISABLE_SECCOMP=1 ;; esac

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home/reports" "$work/home/comand" "$work/run" "$work/bin" "$work/var/log/comand"
cp "$src/examples/COM-AND.LOG" "$work/run/COM-AND.LOG"
cp "$src/examples/COM-AND.LOG" "$work/var/log/comand/COM-AND.LOG"
head -c 5000 /dev/zero >"$work/run/file.zip"
# The stand-ins take a second, as a transfer over a modem would.
printf '#!/bin/sh\nsleep 1.1\n' >"$work/bin/sz"
printf '#!/bin/sh\nhead -c 3000 /dev/zero >newfile.zip; sleep 1.1\n' >"$work/bin/rz"
ln -s "$tallex" "$work/bin/tallex"
ln -s "$xferclok" "$work/bin/xferclok"
chmod +x "$work/bin/sz" "$work/bin/rz"

# The command lines of a page's EXAMPLES, as man prints them.
examples() {
  MANWIDTH=250 man -E UTF-8 -l "$1" 2>/dev/null | sed -n '/^EXAMPLES/,/^[A-Z]/p' |
    sed -n -E 's/^ +((tallex|xferclok|export) .*)$/\1/p'
}

for page in tallex xferclok; do
  case_name=$page
  mapfile -t lines < <(examples "$src/man/$page.1")
  [ "${#lines[@]}" -gt 0 ] || fail "no examples found"
  script=""
  for line in "${lines[@]}"; do
    LC_ALL=C grep -q '[^ -~]' <<<"$line" && fail "not plain ASCII, so not typed as shown: $line"
    script+="${line//\/var\/log\/comand\//$work/var/log/comand/}"$'\n'
    script+='status=$?; [ $status = 0 ] || echo "EXAMPLE FAILED with status $status: '"${line//\'/}"'"'$'\n'
  done
  (cd "$work/run" && env -i PATH="$work/bin:/usr/bin:/bin" HOME="$work/home" TZ=UTC bash -c "$script" \
    </dev/null >"$work/$page.out" 2>"$work/$page.err")
  grep "^EXAMPLE FAILED" "$work/$page.out" && fail "$(cat "$work/$page.err")"
  echo "[$page] ${#lines[@]} example lines"
done

# What the examples say they do.
case_name=tallex
[ "$(count_reports "$work/home/reports")" -gt 1 ] || fail "no monthly reports in ~/reports"
[ -s "$work/run/screens.txt" ] || fail "the scripted run recorded no screens"
grep -q "Date     Time  Dir  Filename" "$work/run/screens.txt" || fail "the scripted run did not show F2"
[ -s "$work/run/tallex.prn" ] || fail "the scripted run's F8 printed nothing"
case_name=xferclok
grep -q "Upl.*FILE.ZIP" "$work/home/comand/COM-AND.LOG" || fail "no upload line in TIMLOG"
grep -q "Dnl.*NEWFILE.ZIP" "$work/home/comand/COM-AND.LOG" || fail "no download line in TIMLOG"

finish man_examples
