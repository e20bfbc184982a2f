#!/usr/bin/env bash
# The Debian package: its control fields, its documents (copyright in Debian's
# format; changelog, manual pages, README and sample log compressed with
# gzip -9n), stripped and hardened programs that run from a scratch root, and
# no error nor hardening tag from lintian when it is installed. Then a packager's configure: without GoogleTest and tmux the
# tests are left out with a notice, the programs still build, and the
# maintainer is the one given.
#   bash package.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(cd "${1:?BUILD_DIR}" && pwd)
src=$(cd "${2:?SOURCE_DIR}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
[ -x "$build/tallex" ] && [ -x "$build/xferclok" ] || fail "programs not built"
(cd "$build" && cpack -G DEB -B "$work/pkg" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$work"/pkg/*.deb | head -1)
# Debug and sanitizer builds leave the checked (fortified) functions out.
cache() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
fortified=yes
if [ "$(cache CMAKE_BUILD_TYPE)" = Debug ] || [ "$(cache TALLEX_SANITIZE)" = ON ] || [ "$(cache TALLEX_FUZZ)" = ON ]; then
  fortified=no
fi

# ---- control fields ----------------------------------------------------------
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = tallex ] || fail "package name: $(field Package)"
[ "$(field Section)" = utils ] || fail "section: $(field Section)"
maintainer=$(field Maintainer)
[[ $maintainer =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\.[a-z]+\>$ ]] || fail "maintainer: $maintainer"
[[ $maintainer != *.local\> ]] || fail "maintainer on a .local host: $maintainer"
description=$(field Description)
[ "$(printf '%s\n' "$description" | wc -l)" -ge 5 ] || fail "no long description: $description"
printf '%s\n' "$description" | awk 'NR > 1 && length($0) > 80 { bad = 1 } END { exit bad }' ||
  fail "a description line is wider than 80"

# ---- contents -----------------------------------------------------------------
dpkg-deb -x "$deb" "$work/root"
root=$work/root
[ "$("$root/usr/bin/tallex" --version)" = "TALLEX 2.6" ] || fail "tallex --version"
[ "$("$root/usr/bin/xferclok" --version)" = "XFERCLOK 1.0" ] || fail "xferclok --version"
for program in tallex xferclok; do
  sections=$(readelf -S -W "$root/usr/bin/$program")
  grep -qE '\.debug_|\.symtab' <<<"$sections" && fail "$program is not stripped"
  # Hardened as Debian builds: position-independent, relocations read-only
  # and bound at start, checked functions and the stack protector in use.
  readelf -h -W "$root/usr/bin/$program" | grep -q 'Type: *DYN' || fail "$program is not position-independent"
  readelf -l -W "$root/usr/bin/$program" | grep -q GNU_RELRO || fail "$program has no read-only relocations"
  readelf -d -W "$root/usr/bin/$program" | grep -qE '\(FLAGS\) +BIND_NOW' || fail "$program is not bound at start"
  symbols=$(readelf --dyn-syms -W "$root/usr/bin/$program")
  [ $fortified = no ] || grep -qE ' __[a-z]+_chk(@|$)' <<<"$symbols" || fail "$program calls no checked (fortified) function"
  grep -q ' __stack_chk_fail' <<<"$symbols" || fail "$program has no stack protector"
done
doc=$root/usr/share/doc/tallex
[ "$(head -n 1 "$doc/copyright")" = "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ] ||
  fail "copyright is not in Debian's format"
grep -qx "License: Expat" "$doc/copyright" || fail "no licence in the copyright file"
words() { tr -s ' \n' '  ' | sed 's/^ //; s/ $//'; }
[ "$(sed -n '/^ Permission/,$p' "$doc/copyright" | grep -vx ' \.' | words)" = \
  "$(sed -n '/^Permission/,$p' "$src/LICENSE" | words)" ] || fail "copyright and LICENSE differ in their terms"
# gzip -9n: maximum compression flag (2), no file name (flag 8), no time stamp.
gzip_header() { od -An -tx1 -N10 "$1" | tr -d ' \n'; }
for f in "$doc/changelog.gz" "$doc/README.md.gz" "$doc/examples/COM-AND.LOG.gz" \
  "$root/usr/share/man/man1/tallex.1.gz" "$root/usr/share/man/man1/xferclok.1.gz"; do
  [ -f "$f" ] || fail "missing: ${f#"$root"}"
  header=$(gzip_header "$f")
  [[ $header =~ ^1f8b08000000000002 ]] || fail "${f#"$root"} is not compressed with gzip -9n: $header"
done
zcat "$doc/changelog.gz" | head -n 1 | grep -qE '^tallex \(2\.6\) [a-z]+; urgency=' || fail "changelog"
zcat "$root/usr/share/man/man1/xferclok.1.gz" | cmp -s - "$src/man/xferclok.1" || fail "xferclok.1.gz is not the page"
zcat "$doc/README.md.gz" | cmp -s - "$src/README.md" || fail "README.md.gz is not the README"
zcat "$doc/examples/COM-AND.LOG.gz" | cmp -s - "$src/examples/COM-AND.LOG" || fail "COM-AND.LOG.gz is not the sample log"

# ---- lintian --------------------------------------------------------------------
if command -v lintian >/dev/null; then
  lintian --fail-on error "$deb" >"$work/lintian.txt" 2>&1 || { cat "$work/lintian.txt"; fail "lintian reports errors"; }
  lintian -I "$deb" >"$work/lintian-info.txt" 2>&1 || true
  [ $fortified = yes ] || sed -i '/ hardening-no-fortify-functions /d' "$work/lintian-info.txt"
  grep -q ' hardening-' "$work/lintian-info.txt" && fail "lintian: $(grep ' hardening-' "$work/lintian-info.txt")"
else
  echo "lintian not installed: the package is not checked by it"
fi

# ---- a packager's configure ---------------------------------------------------------
# GoogleTest made unfindable, tmux named where it is not.
packager="A Packager <packager@example.net>"
cmake -S "$src" -B "$work/programs" -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DTALLEX_TMUX="$work/no-tmux" \
  -DTALLEX_PACKAGE_MAINTAINER="$packager" >"$work/configure.log" 2>&1 || { cat "$work/configure.log"; fail "configure"; }
grep -q "GoogleTest not found: the unit tests are left out" "$work/configure.log" || fail "no notice of GoogleTest"
grep -q "tmux not found: the terminal tests are left out (.*tallex_terminal" "$work/configure.log" ||
  fail "no notice of tmux"
tests=$(ctest --test-dir "$work/programs" -N | sed -n 's/^ *Test *#[0-9]*: //p')
cmake --build "$work/programs" --target help | grep -qE '^\.\.\. [a-z]+_tests$' && fail "unit tests without GoogleTest"
grep -qx 'e2e.tallex_terminal' <<<"$tests" && fail "terminal tests without tmux"
grep -qF "\"$packager\"" "$work/programs/CPackConfig.cmake" || fail "the maintainer given is not the package's"
cmake --build "$work/programs" -j 2 --target xferclok >"$work/build.log" 2>&1 || { cat "$work/build.log"; fail "build"; }
echo "package ok: $(basename "$deb")"
