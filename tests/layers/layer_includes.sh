#!/usr/bin/env bash
# The include rules between the libraries of src/: each folder includes only
# its own headers and those of the layers below it; report, viewer and export
# are siblings that never include each other; timer (XFERCLOK) includes
# nothing of TALLEX and TALLEX nothing of it; only console/ includes the
# curses and POSIX terminal headers. The rules are checked on SRC_DIR, then
# on small trees that break each of them, which must be caught.
#   bash layer_includes.sh SRC_DIR
set -uo pipefail
src=${1:?SRC_DIR}
source "$(dirname "$0")/../e2e/report_lib.bash"

# The folders a folder's files may include from (its own included).
allowed() {
  case $1 in
    console) echo "console" ;;
    winlib) echo "winlib console" ;;
    stats) echo "stats winlib console" ;;
    report) echo "report stats winlib console" ;;
    viewer) echo "viewer stats winlib console" ;;
    export) echo "export stats winlib console" ;;
    analyser) echo "analyser report viewer export stats winlib console" ;;
    timer) echo "timer" ;;
    *) echo "" ;;
  esac
}

# System headers that put a terminal in reach: console/ alone may use them
# (timer drives its own terminal and shares nothing with TALLEX).
terminal_header='^(n?curses\.h|ncursesw?/.*|term\.h|termios\.h|termio\.h|sys/ioctl\.h|pty\.h|linux/(kd|vt)\.h)$'

# Prints every include that breaks a rule; status 1 when there is one.
check_tree() {  # SRC_DIR
  local root=$1 broken=0 file layer line header target
  while IFS= read -r file; do
    layer=${file#"$root"/}
    layer=${layer%%/*}
    if [ -z "$(allowed "$layer")" ]; then
      echo "$file: folder $layer has no place among the layers"
      broken=1
      continue
    fi
    while IFS= read -r line; do
      if [[ $line =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\"([^\"]*)\" ]]; then
        header=${BASH_REMATCH[1]}
        target=${header%%/*}
        [ "$target" = "$header" ] && target=""
        if [[ " $(allowed "$layer") " != *" $target "* ]] || [ -z "$target" ]; then
          echo "$file: $layer includes \"$header\""
          broken=1
        fi
      elif [[ $line =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\<([^\>]*)\> ]]; then
        header=${BASH_REMATCH[1]}
        if [ "$layer" != console ] && [ "$layer" != timer ] && [[ $header =~ $terminal_header ]]; then
          echo "$file: $layer includes the terminal header <$header>"
          broken=1
        fi
      fi
    done <"$file"
  done < <(find "$root" -type f \( -name '*.h' -o -name '*.cpp' \) | sort)
  return "$broken"
}

check_tree "$src" || fail "$src breaks the layer rules"

# Each broken tree holds one file with one include that must be caught.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
n=0
while IFS='|' read -r path include; do
  n=$((n + 1))
  mkdir -p "$work/$n/$(dirname "$path")"
  printf '#include <cstdint>\n%s\n' "$include" >"$work/$n/$path"
  check_tree "$work/$n" >/dev/null && fail "not caught: $include in $path"
done <<'CASES'
winlib/window.cpp|#include "stats/stats.h"
stats/connect.cpp|#include "report/report.h"
stats/store.h|#include "analyser/tallex.h"
report/report.cpp|#include "viewer/viewer.h"
report/report.cpp|#include "export/month_figures.h"
viewer/list_rows.cpp|#include "report/report_sections.h"
viewer/charts.cpp|#  include  "export/html_chart.h"
export/csv.cpp|#include "viewer/viewer.h"
export/csv.cpp|#include "analyser/tallex.h"
console/terminal.cpp|#include "winlib/winlib.h"
timer/xferclok.cpp|#include "stats/stats.h"
analyser/driver.cpp|#include "timer/xferclok.h"
analyser/driver.cpp|#include "loose.h"
winlib/keyboard.cpp|#include <termios.h>
stats/cells.cpp|#include <ncursesw/curses.h>
viewer/main_menu.cpp|#include <sys/ioctl.h>
analyser/main.cpp|#include <curses.h>
report/report.cpp|#include <term.h>
newlayer/thing.cpp|#include "stats/stats.h"
CASES

echo "$n broken trees checked"
finish layer_includes
