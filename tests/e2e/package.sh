#!/usr/bin/env bash
# The Debian package builds, installs into a scratch root and its programs run from there.
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
[ -x "$build/tallex" ] && [ -x "$build/xferclok" ] || { echo "programs not built"; exit 1; }
(cd "$build" && cpack -G DEB -B "$work/pkg" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; exit 1; }
deb=$(ls "$work"/pkg/*.deb | head -1)
dpkg-deb -I "$deb" | grep -q "Package: tallex"
dpkg-deb -x "$deb" "$work/root"
out=$("$work/root/usr/bin/tallex" --version)
[ "$out" = "TALLEX 2.6" ] || { echo "unexpected version: $out"; exit 1; }
[ -x "$work/root/usr/bin/xferclok" ]
for page in tallex xferclok; do
  f=$(ls "$work"/root/usr/share/man/man1/$page.1* 2>/dev/null | head -1)
  [ -n "$f" ] || { echo "manual page $page missing"; exit 1; }
done
echo "package ok: $(basename "$deb")"
