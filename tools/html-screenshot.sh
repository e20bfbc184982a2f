#!/usr/bin/env bash
# Makes the README's picture of the --html page: the page of a generated
# two-decade log, rendered by headless Chromium.
# Usage: tools/html-screenshot.sh [BUILD_DIR]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$here/build}"
out="$here/examples/html-page.png"
browser=$(command -v chromium || command -v chromium-browser) || { echo "chromium is not installed" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$build/loggen" --seed 11 --start-year 1985 --years 20 --lines 60000 >"$work/COM-AND.LOG"
(cd "$work" && mkdir reports && "$build/tallex" --batch -I COM-AND.LOG -O reports --html years.html >/dev/null)
"$browser" --headless --disable-gpu --no-sandbox --no-first-run --hide-scrollbars --user-data-dir="$work/profile" \
  --window-size=1000,1900 --screenshot="$out" "file://$work/years.html" >/dev/null 2>&1
echo "$out updated"
