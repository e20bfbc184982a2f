#!/usr/bin/env bash
# Installs what one purpose needs, only what of it is missing:
#   demo  building TALLEX and XFERCLOK and running them
#   test  that, and what the test suite, the benchmarks, the fuzzer and the
#         other tools under tools/ need
# The Nu Html Checker (npm package vnu-jar) goes into tools/.npm.
#   bash tools/ensure-packages.sh demo|test
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
purpose=${1:-}
demo=(cmake g++ make libncurses-dev zlib1g-dev nlohmann-json3-dev libsqlite3-dev)
test=(libgtest-dev tmux mawk clang libbenchmark-dev dpkg-dev man-db chromium python3 lintian
      faketime lrzsz socat sqlite3 jq default-jre-headless npm)
case $purpose in
  demo) needed=("${demo[@]}") ;;
  test) needed=("${demo[@]}" "${test[@]}") ;;
  *) echo "usage: bash tools/ensure-packages.sh demo|test" >&2; exit 2 ;;
esac

# A package also counts as there when its command is: Node.js from another
# source brings its own npm, which Debian's npm package conflicts with.
declare -A command_of=([npm]=npm)
present() {
  dpkg -s "$1" >/dev/null 2>&1 && return 0
  [ -n "${command_of[$1]:-}" ] && command -v "${command_of[$1]}" >/dev/null
}

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO=sudo
missing=()
for p in "${needed[@]}"; do
  present "$p" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
fi

if [ "$purpose" = test ]; then
  vnu="$here/tools/.npm/node_modules/vnu-jar/build/dist/vnu.jar"
  if [ ! -f "$vnu" ]; then
    echo "installing: vnu-jar (npm) into tools/.npm"
    # Its install script would fetch a Java runtime; Debian's is there.
    npm install --prefix "$here/tools/.npm" --ignore-scripts --no-audit --no-fund --silent vnu-jar
  fi
fi
