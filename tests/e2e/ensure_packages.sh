#!/usr/bin/env bash
# tools/ensure-packages.sh installs what its purpose needs and only what of
# it is missing: the demo gets the build alone, the tests the rest too, and
# the Nu Html Checker comes from npm into tools/.npm. Run in a copy of the
# tools with stand-ins for dpkg, apt-get and npm that only say how they were
# called.
set -euo pipefail
src=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL [$case_name]: $*"; exit 1; }
tree=$work/tree
bin=$work/bin
mkdir -p "$tree/tools" "$bin" "$work/stand-ins"
cp "$src/tools/ensure-packages.sh" "$tree/tools/"
for tool in bash dirname id; do ln -s "$(command -v "$tool")" "$bin/$tool"; done
# dpkg knows the packages named in $work/installed; apt-get records its
# calls and installs npm's command with the npm package.
cat >"$bin/dpkg" <<EOF
#!/bin/bash
"$(command -v grep)" -qx "\$2" "$work/installed"
EOF
cat >"$bin/apt-get" <<EOF
#!/bin/bash
echo "\$*" >>"$work/apt.log"
[[ " \$* " == *" npm "* ]] && "$(command -v ln)" -sf "$work/stand-ins/npm" "$bin/npm"
exit 0
EOF
printf '#!/bin/bash\nexec "$@"\n' >"$bin/sudo"
printf '#!/bin/bash\necho "$*" >>"%s/npm.log"\n' "$work" >"$work/stand-ins/npm"
chmod +x "$bin"/* "$work/stand-ins/npm"

run() {  # purpose
  rm -f "$work/apt.log" "$work/npm.log"
  PATH=$bin bash "$tree/tools/ensure-packages.sh" "$@" >"$work/out" 2>&1
}
installed() { sort "$work/apt.log" | sed -n 's/^install -y -qq //p' | tr ' ' '\n' | sort; }
demo_set=$(printf '%s\n' cmake g++ make libncurses-dev zlib1g-dev nlohmann-json3-dev libsqlite3-dev | sort)

# The demo builds the programs: what the build requires comes with it.
case_name="the build's requirements"
declare -A debian_of=([Curses]=libncurses-dev [ZLIB]=zlib1g-dev [nlohmann_json]=nlohmann-json3-dev
                      [SQLite3]=libsqlite3-dev [Threads]=g++)  # the threads come with the C library g++ pulls in
required=$(sed -n 's/^find_package(\([A-Za-z0-9_]*\).* REQUIRED)$/\1/p' "$src/CMakeLists.txt")
[ -n "$required" ] || fail "no find_package(... REQUIRED) in CMakeLists.txt"
for cmake_package in $required; do
  package=${debian_of[$cmake_package]:-}
  [ -n "$package" ] || fail "which Debian package brings find_package($cmake_package)? Name it here and for the demo"
  grep -qxF "$package" <<<"$demo_set" || fail "$package (find_package($cmake_package)) is not in the demo's set"
done

case_name="demo on a bare machine"
: >"$work/installed"
run demo || fail "status $?: $(cat "$work/out")"
[ "$(installed)" = "$demo_set" ] || fail "installed: $(installed | tr '\n' ' ')"
[ ! -e "$work/npm.log" ] || fail "npm called: $(cat "$work/npm.log")"

case_name="tests on a bare machine"
rm -f "$bin/npm"
run test || fail "status $?: $(cat "$work/out")"
for p in $demo_set libgtest-dev tmux lintian chromium faketime lrzsz socat sqlite3 libsqlite3-dev jq \
  default-jre-headless npm; do
  installed | grep -qxF "$p" || fail "$p not installed"
done
grep -qx "install --prefix $tree/tools/.npm .*vnu-jar" "$work/npm.log" || fail "npm: $(cat "$work/npm.log" 2>&1)"

case_name="tests with npm's command from elsewhere and the checker there"
# Every package but npm known to dpkg; npm's command on the PATH.
sed -n 's/^install -y -qq //p' "$work/apt.log" | tr ' ' '\n' | grep -vx npm >"$work/installed"
mkdir -p "$tree/tools/.npm/node_modules/vnu-jar/build/dist"
: >"$tree/tools/.npm/node_modules/vnu-jar/build/dist/vnu.jar"
run test || fail "status $?: $(cat "$work/out")"
[ ! -e "$work/apt.log" ] || fail "apt-get called: $(cat "$work/apt.log")"
[ ! -e "$work/npm.log" ] || fail "npm called: $(cat "$work/npm.log")"

case_name="no purpose"
status=0
run || status=$?
[ "$status" = 2 ] || fail "status $status"
grep -q "^usage: .*demo|test" "$work/out" || fail "no usage: $(cat "$work/out")"
echo "ensure packages ok"
