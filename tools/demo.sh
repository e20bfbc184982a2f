#!/usr/bin/env bash
# Builds TALLEX and runs it in this terminal on the bundled sample log.
# The reports it writes (STATS.MMY) and its printer file (F8) land in ./demo-reports.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
bash "$here/tools/ensure-packages.sh" demo
cmake -S "$here" -B "$here/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$here/build" -j "$(nproc)" --target tallex xferclok
mkdir -p "$here/demo-reports"
export TALLEX_PRINTER="${TALLEX_PRINTER:-$here/demo-reports/tallex.prn}"
cd "$here/examples"   # ftp.cfg is read from the current directory
exec "$here/build/tallex" -I "$here/examples/COM-AND.LOG" -O "$here/demo-reports" "$@"
