#!/usr/bin/env bash
# Installs the Debian packages that building, testing and the demo need,
# only when one of them is missing.
set -euo pipefail
needed=(cmake g++ make libncurses-dev libgtest-dev tmux mawk lrzsz socat clang libbenchmark-dev dpkg-dev man-db zlib1g-dev nlohmann-json3-dev chromium python3 lintian libsqlite3-dev sqlite3 jq)
missing=()
for p in "${needed[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
fi
