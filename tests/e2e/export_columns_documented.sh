#!/usr/bin/env bash
# The columns that the README and the manual's EXPORTS section list for each
# table are the CSV headers and the JSON keys that a run writes, in order.
set -uo pipefail
build=$1
src=$2
source "$src/tests/e2e/report_lib.bash"
use_programs export_columns_documented "$build" tallex loggen
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

"$loggen" --sample >sample.log
"$tallex" --batch -I sample.log --csv csv --json all.json >/dev/null 2>&1 || fail "the run failed"
python3 - "$src/README.md" "$src/man/tallex.1" csv all.json <<'PY' || fail "documented columns differ"
import json, re, sys
readme, manual, csv_dir, json_path = sys.argv[1:]
tables = ["months", "services", "numbers", "transfers", "aborts", "accessories", "protocols", "rates"]
written = {t: open(f"{csv_dir}/{t}.csv").readline().rstrip("\n").split(",") for t in tables}

# README: "  - `months`: `complete`, `capped`, ..." up to the next item.
text = open(readme).read()
section = text[text.index("- The columns"):]
in_readme = {}
for m in re.finditer(r"^  - `(\w+)`:(.*?)(?=^  - |^- |\Z)", section, re.S | re.M):
    if m.group(1) in tables and m.group(1) not in in_readme:
        in_readme[m.group(1)] = re.findall(r"`(\w+)`", re.sub(r"\([^)]*\)", "", m.group(2)))

# Manual: under EXPORTS, ".TP" then ".B table", then the columns as .B/.BR words.
lines = open(manual).read().split(".SH EXPORTS", 1)[1].split("\n.SH", 1)[0].splitlines()
in_manual, table = {}, None
for i, line in enumerate(lines):
    if line == ".TP" and i + 1 < len(lines):
        name = lines[i + 1].split()[1]
        table = name if name in tables and name not in in_manual else None
        if table:
            in_manual[table] = []
        continue
    if line.startswith((".PP", ".RS")):
        table = None
    if table and re.match(r"\.BR? ", line) and i > 0 and lines[i - 1] != ".TP":
        word = line.split()[1]
        if re.fullmatch(r"[a-z_]+", word):
            in_manual[table].append(word)

bad = 0
for t in tables:
    want = written[t][2:]  # after year and month, which every row begins with
    for where, got in (("README", in_readme.get(t)), ("manual", in_manual.get(t))):
        if got != want:
            bad += 1
            print(f"{where} {t}: {got}\n  written: {want}")
# The JSON rows carry the CSV columns as keys; the month object the months columns in totals.
seen = {}
for line in open(json_path):
    o = json.loads(line)
    seen.setdefault(o["record"], o)
for record, t in (("transfer", "transfers"), ("abort", "aborts"), ("accessory", "accessories")):
    if list(seen[record].keys()) != ["record"] + written[t]:
        bad += 1
        print(f"json {record}: {list(seen[record].keys())}")
month = seen["month"]
if list(month["totals"].keys()) != written["months"][2:]:
    bad += 1
    print(f"json totals: {list(month['totals'].keys())}")
for t in ("services", "numbers", "protocols", "rates"):
    if month[t] and list(month[t][0].keys()) != written[t][2:]:
        bad += 1
        print(f"json {t}: {list(month[t][0].keys())}")
sys.exit(1 if bad else 0)
PY
finish export_columns_documented
