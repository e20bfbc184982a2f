#!/usr/bin/env bash
# tools/demo.sh asks for the demo's packages alone, sends its reports and
# its printer file into demo-reports/ and leaves examples/ as it is. Run in a copy of the tree whose package check,
# cmake and tallex are stand-ins that only say how they were called.
set -euo pipefail
src=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tree="$work/tree"
mkdir -p "$tree/tools" "$tree/examples" "$tree/build" "$work/bin"
cp "$src/tools/demo.sh" "$tree/tools/"
echo 'echo "packages for: $*"' >"$tree/tools/ensure-packages.sh"
cp "$src/examples/COM-AND.LOG" "$tree/examples/"
printf '#!/bin/sh\nexit 0\n' >"$work/bin/cmake"
printf '#!/bin/sh\necho "printer=$TALLEX_PRINTER"\necho "cwd=$(pwd)"\necho "args=$*"\n' >"$tree/build/tallex"
chmod +x "$work/bin/cmake" "$tree/build/tallex"

out=$(env -u TALLEX_PRINTER PATH="$work/bin:$PATH" bash "$tree/tools/demo.sh")
fail() { echo "FAIL: $*"; echo "$out"; exit 1; }
grep -qx "packages for: demo" <<<"$out" || fail "the demo does not ask for the demo's packages alone"
grep -qx "printer=$tree/demo-reports/tallex.prn" <<<"$out" || fail "the printer file is not in demo-reports/"
grep -qx "args=-I $tree/examples/COM-AND.LOG -O $tree/demo-reports" <<<"$out" || fail "the reports do not go to demo-reports/"
[ -d "$tree/demo-reports" ] || fail "demo-reports/ not made"
# A printer the user names is kept.
out=$(TALLEX_PRINTER=/dev/null PATH="$work/bin:$PATH" bash "$tree/tools/demo.sh")
grep -qx "printer=/dev/null" <<<"$out" || fail "TALLEX_PRINTER given to the demo was not kept"
echo "demo paths ok"
