#!/usr/bin/env bash
# --html: the page of a generated two-decade log opens in headless Chromium
# without a console error, and its charts and tables hold what the reports
# of the same run hold; also with filters, and for one accumulated report.
#   bash html_page.sh BUILD_DIR SOURCE_DIR
set -uo pipefail
source "$2/tests/e2e/report_lib.bash"
source "$2/tests/e2e/tmux_lib.bash"
use_programs html_page "$1"
check="$2/tests/e2e/html_page_check.py"
browser=$(command -v chromium || command -v chromium-browser) || { echo "html_page: chromium not installed"; exit 1; }
work=$(mktemp -d)
export TMUX_TMPDIR="$work"  # a private tmux server
trap 'end_tmux_work "$work"' EXIT

# Chromium with a profile of its own (parallel runs must not share one).
browse() {  # page, then chromium's options
  local page=$1
  shift
  timeout 120 "$browser" --headless --disable-gpu --no-sandbox --no-first-run --hide-scrollbars \
    --user-data-dir="$work/profile" --enable-logging=stderr --v=0 "$@" "file://$page"
}

# run NAME, then tallex's arguments: the run's reports go to NAME/, its page to NAME/page.html.
run() {
  local name=$1
  shift
  mkdir -p "$work/$name"
  (cd "$work/$name" && "$tallex" --batch -O . --html page.html "$@" >/dev/null 2>"$work/$name.err")
  local status=$?
  [ $status -eq 0 ] || fail "tallex $* ended with $status: $(cat "$work/$name.err")"
  [ -s "$work/$name/page.html" ] || fail "no page written"
  ls -A "$work/$name" | grep -q '^\.tallex-' && fail "a temporary file is left"
}

case_name="two decades in the browser"
"$loggen" --seed 11 --start-year 1985 --years 20 --lines 60000 >"$work/decades.log"
run decades -I "$work/decades.log"
page="$work/decades/page.html"
browse "$page" --dump-dom >"$work/dom.html" 2>"$work/browser.err" || fail "chromium could not load the page"
grep -F ':CONSOLE' "$work/browser.err" && fail "console messages while loading the page"
for width in 1280 420; do
  browse "$page" --window-size=$width,4200 --screenshot="$work/page-$width.png" >/dev/null 2>&1
  [ "$(head -c 4 "$work/page-$width.png" 2>/dev/null | od -An -c | tr -d ' ')" = "211PNG" ] || fail "no screenshot at $width px"
  [ "$(stat -c %s "$work/page-$width.png" 2>/dev/null || echo 0)" -gt 50000 ] || fail "the screenshot at $width px is (nearly) blank"
done
python3 "$check" "$page" "$work/decades" "$work/dom.html" || fail "the page does not match the reports"

# The page as it is read, on a heavy log's wide figures: at 1280 px every
# year's month table fits its box; at 420 px only the charts and the wide
# tables scroll, each in its box, never the page; no chart text under 11 px.
# The page is measured in a frame of each width (a headless window is never
# narrower than 500 px).
case_name="read at 1280 and 420 px"
"$loggen" --profile heavy --seed 3 --start-year 1996 --years 3 --lines 300000 >"$work/heavy.log"
run heavy -I "$work/heavy.log"
python3 - "$work/heavy/page.html" "$2/tests/e2e/html_page_probe.js" >"$work/heavy/probe.html" <<'PY'
import sys
page, probe = (open(name, encoding="utf-8").read() for name in sys.argv[1:3])
sys.stdout.write(page.replace("</head>", "<script>\n" + probe + "</script>\n</head>", 1))
PY
for width in 1280 420; do
  cat >"$work/heavy/frame-$width.html" <<HTML
<!DOCTYPE html><html><head><title>probe</title></head><body style="margin:0">
<iframe src="probe.html" width="$width" height="900" style="border:0"></iframe>
<script>addEventListener("message", e => { const p = document.createElement("pre"); p.id = "measured";
p.textContent = e.data; document.body.append(p); });</script></body></html>
HTML
  browse "$work/heavy/frame-$width.html" --window-size=1400,900 --virtual-time-budget=20000 --dump-dom \
    2>/dev/null | sed -n 's|.*<pre id="measured">\([^<]*\)</pre>.*|\1|p' >"$work/measured-$width.json"
  python3 - "$work/measured-$width.json" "$width" <<'PY' || fail "the page does not read well at $width px"
import json, sys
try:
    m = json.load(open(sys.argv[1]))
except ValueError:
    sys.exit("nothing measured")
width = int(sys.argv[2])
problems = []
if m["viewport"] != width:
    problems.append(f"laid out at {m['viewport']} px")
if m["page"] > width:
    problems.append(f"the page is {m['page']} px wide")
if m["smallest_text"] < 11:
    problems.append(f"chart text of {m['smallest_text']:.1f} px")
if width >= 1280 and (m["month_tables"] == 0 or m["month_tables_wider"]):
    problems.append(f"{m['month_tables_wider']} of {m['month_tables']} month tables wider than their box")
if problems:
    sys.exit(", ".join(problems))
PY
done

case_name="a short log names its months"
"$loggen" --sample >"$work/sample.log"
run sample -I "$work/sample.log"
python3 "$check" "$work/sample/page.html" "$work/sample" || fail "the sample's page does not match its reports"

# The markup, with the Nu Html Checker when tools/ensure-packages.sh put it
# in the project; without Java or the checker the case is left out.
case_name="the Nu Html Checker"
vnu="$2/tools/.npm/node_modules/vnu-jar/build/dist/vnu.jar"
if [ -f "$vnu" ] && command -v java >/dev/null; then
  java -jar "$vnu" --also-check-svg "$page" "$work/heavy/page.html" "$work/sample/page.html" >"$work/vnu.out" 2>&1 ||
    fail "the checker finds errors: $(head -c 2000 "$work/vnu.out")"
else
  echo "html_page: no Nu Html Checker at tools/.npm (tools/ensure-packages.sh installs it): the markup is not checked"
fi

case_name="a folder per year and a range across years"
run range -I "$work/decades.log" --by-year --from 1990-03 --to 1991-02
python3 "$check" "$work/range/page.html" "$work/range" || fail "the page of the range does not match its reports"
grep -q 'data-total="months">12<' "$work/range/page.html" || fail "the range does not hold twelve months"
grep -q '<a href="1990/STATS.030"' "$work/range/page.html" || fail "no link to the first month's report in its year folder"
grep -q '>March 1990 to February 1991</p>' "$work/range/page.html" || fail "the title does not name the range"

case_name="one service, uploads only"
run filtered -I "$work/decades.log" -E CompuServe -U
python3 "$check" "$work/filtered/page.html" "$work/filtered" || fail "the filtered page does not match its reports"
grep -q '<td>GEnie</td>' "$work/filtered/page.html" && fail "a service the filter left out is on the page"

case_name="one protocol, downloads only"
run protocol -I "$work/decades.log" -P ZMODEM -D
python3 "$check" "$work/protocol/page.html" "$work/protocol" || fail "the page of one protocol does not match its reports"
[ "$(grep -o '<title>[^<]*: [0-9,]* bytes</title>' "$work/protocol/page.html" | grep -vc '\(Uploaded\|Downloaded\)')" = 1 ] ||
  fail "protocols other than ZMODEM carried bytes"

# Over months the page adds the protocols' efficiencies as one report over
# the same months does (while its lists hold every transfer).
case_name="protocol averages over months equal an accumulated report's"
"$loggen" --seed 5 --start-year 1994 --years 1 --lines 1800 >"$work/year.log"
run months -I "$work/year.log"
run accumulated -I "$work/year.log" -A
python3 "$check" "$work/accumulated/page.html" "$work/accumulated" || fail "the accumulated page does not match its report"
grep -q 'accumulated in one report' "$work/accumulated/page.html" || fail "the accumulated page does not say so"
python3 - "$work/months/page.html" "$work/accumulated/STATS.014" "$check" <<'PY' || fail "protocol averages differ"
import importlib.util, re, sys
spec = importlib.util.spec_from_file_location("check", sys.argv[3])
check = importlib.util.module_from_spec(spec)
spec.loader.exec_module(check)
page, _ = check.read_page(sys.argv[1])
shown = {t.split(": ")[0]: t.split(": ")[1].rstrip(" %") for t in page.charts["protocol-efficiency"]["titles"]}
report = check.report_months(sys.argv[2])[0]["protocols"]
# The screen copy has no row for "Unknown" (the page has), nor for a
# protocol of the last slot whose row the month's title covers.
both = sorted(set(shown) & set(report))
if len(both) < len(shown) - 2 or any(shown[name] != report[name] for name in both):
    print("page:", shown, "\nreport:", used)
    sys.exit(1)
PY

case_name="a folder that cannot take the page"
# (A missing folder is made; one under a plain file cannot be.)
echo "a file" >"$work/plain"
"$tallex" --batch -I "$work/year.log" -O "$work" --html "$work/plain/page.html" >/dev/null 2>"$work/missing.err"
status=$?
[ $status -eq 1 ] || fail "ended with $status, not 1"
[ "$(grep -c 'plain/page.html' "$work/missing.err")" = 1 ] || fail "not told once: $(cat "$work/missing.err")"
ls "$work"/STATS.* >/dev/null 2>&1 && fail "reports were written although the page could not be"

# A terminal run writes its page too, also when F10 ends it in the first month.
case_name="terminal run"
if command -v tmux >/dev/null; then
  mkdir -p "$work/terminal"
  session=html-page
  tmux new-session -d -s "$session" -x 80 -y 25 -c "$work/terminal" \
    "env TERM=xterm-256color '$tallex' -I '$2/examples/COM-AND.LOG' -O . --html page.html; echo \$? >status; sleep 60"
  wait_screen "ESC to Continue" 20 || fail "the first month did not end"
  tmux send-keys -t "$session" F10
  status=$(wait_file "$work/terminal/status" 20)
  [ "$status" = 0 ] || fail "the terminal run ended with $status"
  python3 "$check" "$work/terminal/page.html" "$work/terminal" || fail "the terminal run's page does not match its report"
  grep -q 'data-total="months">1<' "$work/terminal/page.html" || fail "the page does not hold the one month finished"
else
  fail "tmux not installed"
fi

finish html_page
