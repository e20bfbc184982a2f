#!/usr/bin/env python3
"""Reads the CSV files and the JSON lines of a run back and holds every
figure against the month's report, which the same run wrote with --by-year.

  export_readback.py REPORT_DIR CSV_DIR JSON_FILE

Prints one line per difference and exits 1 when there is any."""
import csv
import json
import os
import re
import sys

TABLES = ["months", "services", "numbers", "transfers", "aborts", "accessories", "protocols", "rates"]
# Window rows of the protocol slots on the processing screen.
PROTOCOL_ROWS = [21, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 0]
problems = []


def problem(where, text):
    problems.append(f"{where}: {text}")


def number(text):
    text = text.strip().replace(",", "")
    return int(text) if text else 0


def seconds(text):
    h, m, s = (int(x) for x in text.strip().split(":"))
    return h * 3600 + m * 60 + s


def cell(line, col, width):
    # Window column c is at index c - 1 of a screen-copy line.
    return line[col - 1:col - 1 + width]


def screen_count(line, col, width):
    """A printf cell of the screen copy: a value wider than its cell goes on
    to the next blank (a narrower one written later leaves a blank before it)."""
    text = cell(line, col, width)
    if text and text[0] != " ":
        rest = line[col - 1 + width:]
        text += rest.split(" ", 1)[0]
    return number(text)


def screen_tenths(line, col):
    m = re.match(r"^ *(\d+\.\d)", line[col - 1:])
    return m.group(1) if m else "0.0"


def canonical(value):
    if value is None:
        return ""
    if isinstance(value, float):
        return f"{value:.1f}"
    return str(value)


def parse_report(path):
    with open(path, "rb") as f:
        text = f.read().decode("latin-1")
    lines = text.split("\r\n")
    stamps = [i for i, l in enumerate(lines) if l.startswith("TALLEX 2.6 ")]
    if len(stamps) != 1:
        raise SystemExit(f"{path}: {len(stamps)} reports in the file")
    screen = lines[stamps[0] + 1:stamps[0] + 23]
    rest = lines[stamps[0] + 23:]
    r = {"screen": screen, "services": [], "numbers": [], "transfers": [], "aborts": [], "accessories": [],
         "legend": {}, "rates": []}
    section = None
    for line in rest:
        if line.startswith("Con Service Name       No."):
            section = "services"
        elif line.startswith("Date     Time  Dir Filename"):
            section = "transfers"
        elif line.startswith("Date     Time  Dir Con Filename"):
            section = "aborts"
        elif line.startswith("Date     Time  Con Accessory"):
            section = "accessories"
        elif line.startswith("Con Service Name         Nbr"):
            section = "numbers"
        elif line.startswith("Calls %Total"):
            section = "rates"
        elif re.match(r"^\d\d    = ", line):
            r["legend"][int(line[:2])] = line[8:]
            section = None
        elif line.strip() == "" or line in ("Transfer Aborts", "Accessories Used"):
            continue
        elif section == "services":
            m = re.match(r"^(.{3}) (.{18}) (.*)$", line)
            f = m.group(3).split(None, 8)
            duration = f[8].strip() if len(f) > 8 else ""
            r["services"].append([number(m.group(1)), m.group(2).rstrip()] + [number(x) for x in f[:7]] +
                                 [f[7], seconds(duration) if duration else None])
        elif section == "numbers":
            m = re.match(r"^\s*(\d+) (.*) +(\d+)  +(\d+) +(\d+): ?(\d+): ?(\d+) (.*)$", line)
            r["numbers"].append([int(m.group(1)), m.group(2).strip(), int(m.group(3)), int(m.group(4)),
                                 int(m.group(5)) * 3600 + int(m.group(6)) * 60 + int(m.group(7)), m.group(8)])
        elif section == "transfers":
            head, tail = line[:19], line[19:].split()
            filename = " ".join(tail[:-9])
            f = tail[-9:]
            r["transfers"].append([head[0:8], head[9:14], "upload" if head[15:18] == "Upl" else "download", filename,
                                   number(f[0]), int(f[1]), int(f[2]), number(f[3]), int(f[4]), f[5], f[6],
                                   int(f[7]), int(f[8])])
        elif section == "aborts":
            r["aborts"].append([line[0:8], line[9:14], "upload" if line[15:18] == "Upl" else "download",
                                int(line[19:22]), line[23:36].rstrip(), int(line[37:39]), line[40:]])
        elif section == "accessories":
            # Outside any service the column is one blank short.
            if line[15:18].strip():
                service, name, filename = int(line[15:18]), line[19:43], line[44:]
            else:
                service, name, filename = None, line[18:42], line[43:]
            r["accessories"].append([line[0:8], line[9:14], service, name.rstrip(), filename.rstrip()])
        elif section == "rates":
            f = line.split()
            r["rates"].append([int(f[4]), int(f[0]), f[1], int(f[2]), f[3]])
    return r


def read_exports(csv_dir, json_path):
    """Rows by (year, month) and table, as texts, from the CSV files and the JSON lines."""
    from_csv, from_json = {}, {}
    for table in TABLES:
        with open(os.path.join(csv_dir, table + ".csv"), newline="", encoding="utf-8") as f:
            rows = list(csv.reader(f))
        header = rows[0]
        if header[:2] != ["year", "month"]:
            problem(table + ".csv", f"header {header}")
        for row in rows[1:]:
            key = (int(row[0]), int(row[1]))
            from_csv.setdefault(key, {t: [] for t in TABLES})[table].append(row[2:])
    with open(json_path, encoding="utf-8") as f:
        for line in f:
            month = json.loads(line)
            key = (month["year"], month["month"])
            tables = {t: [] for t in TABLES}
            tables["months"].append([canonical(v) for v in month["totals"].values()])
            for t in TABLES[1:]:
                tables[t] = [[canonical(v) for v in row.values()] for row in month[t]]
            from_json[key] = tables
    return from_csv, from_json


def texts(rows):
    return [[canonical(v) for v in row] for row in rows]


def compare(where, exported, expected):
    if len(exported) != len(expected):
        problem(where, f"{len(exported)} rows exported, {len(expected)} in the report")
    for i, (e, r) in enumerate(zip(exported, expected)):
        if e != r:
            problem(f"{where} row {i + 1}", f"exported {e}, report {r}")


def check_month(where, rep, ex):
    screen = rep["screen"]
    totals_row = screen[21]
    transfers = rep["transfers"]
    uploads = [t for t in transfers if t[2] == "upload"]
    downloads = [t for t in transfers if t[2] == "download"]
    # A month without transfers writes no figures into the totals row: what
    # stands there is left from earlier months.
    moved = screen_count(totals_row, 20, 3) > 0
    figures = [screen_count(totals_row, 37, 12), screen_count(totals_row, 50, 9)] if moved else [0, 0]
    average = [screen_count(totals_row, 59, 6), screen_tenths(totals_row, 66)] if moved else [0, "0.0"]
    months = [[screen_count(screen[2], 20, 3), screen_count(screen[3], 20, 3), screen_count(screen[2], 34, 3),
               sum(s[2] for s in rep["services"]), sum(s[10] or 0 for s in rep["services"]),
               screen_count(totals_row, 20, 3), screen_count(screen[6], 20, 3),
               sum(t[4] for t in uploads), sum(t[7] for t in uploads), screen_count(screen[5], 20, 3),
               sum(t[4] for t in downloads), sum(t[7] for t in downloads)] + figures +
              [screen_count(totals_row, 25, 3), screen_count(screen[4], 20, 3)] + average]
    compare(where + " months", ex["months"], texts(months))
    # The report shows 18 letters of a name (compared below); the time
    # service's connect time it leaves blank, and exported is its 0.
    compare(where + " services", [row[:1] + row[2:] for row in ex["services"]],
            texts([s[:1] + s[2:10] + [s[10] or 0] for s in rep["services"]]))
    for got, row in zip(ex["services"], rep["services"]):
        if got[1][:18].rstrip() != row[1]:
            problem(where + " services", f"name {got[1]!r}, report {row[1]!r}")
    compare(where + " numbers", ex["numbers"], texts(rep["numbers"]))
    compare(where + " transfers", ex["transfers"], texts(transfers))
    compare(where + " aborts", ex["aborts"], texts(rep["aborts"]))
    compare(where + " accessories", ex["accessories"], texts(rep["accessories"]))
    compare(where + " rates", ex["rates"], texts(rep["rates"]))
    # Protocols: the names of the legend, the figures of the transfer list,
    # and the average efficiency where the screen shows it.
    exported = {int(p[0]): p for p in ex["protocols"]}
    for slot in range(1, 16):
        p = exported.get(slot)
        if slot in rep["legend"] and (p is None or p[1] != rep["legend"][slot]):
            problem(where, f"protocol {slot} is {p}, legend {rep['legend'][slot]!r}")
        if p is None:
            continue
        mine = [t for t in transfers if t[6] == slot]
        b, s = sum(t[4] for t in mine), sum(t[7] for t in mine)
        figures = [str(len(mine)), str(sum(1 for a in rep["aborts"] if a[5] == slot)), str(b), str(s),
                   str(b // s if s else 0)]
        if p[2:7] != figures:
            problem(where, f"protocol {slot} figures {p[2:7]}, transfer list {figures}")
        row = PROTOCOL_ROWS[slot]
        if row and mine and screen_tenths(screen[row], 66) != p[7]:
            problem(where, f"protocol {slot} efficiency {p[7]}, screen {screen[row][65:]!r}")


def main():
    report_dir, csv_dir, json_path = sys.argv[1:4]
    from_csv, from_json = read_exports(csv_dir, json_path)
    reports = {}
    for year in sorted(os.listdir(report_dir)):
        for name in sorted(os.listdir(os.path.join(report_dir, year))):
            m = re.match(r"^STATS\.(\d\d)\d$", name)
            if m:
                reports[(int(year), int(m.group(1)))] = os.path.join(report_dir, year, name)
    if set(reports) != set(from_csv) or set(reports) != set(from_json):
        problem("months", f"reports {sorted(reports)}, csv {sorted(from_csv)}, json {sorted(from_json)}")
    for key in sorted(set(reports) & set(from_csv) & set(from_json)):
        where = "%04d-%02d" % key
        for table in TABLES:
            if from_csv[key][table] != from_json[key][table]:
                problem(f"{where} {table}", "the CSV and the JSON rows differ")
        check_month(where, parse_report(reports[key]), from_csv[key])
    for p in problems[:40]:
        print(p)
    print(f"{len(reports)} months compared, {len(problems)} differences")
    sys.exit(1 if problems else 0)


main()
