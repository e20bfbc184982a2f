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
    if isinstance(value, bool):
        return "true" if value else "false"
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


ROW_RECORDS = {"transfer": "transfers", "abort": "aborts", "accessory": "accessories"}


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
            record = json.loads(line)
            key = (record["year"], record["month"])
            tables = from_json.setdefault(key, {t: [] for t in TABLES})
            kind = record.pop("record")
            del record["year"], record["month"]
            if kind in ROW_RECORDS:
                tables[ROW_RECORDS[kind]].append([canonical(v) for v in record.values()])
                continue
            tables["months"].append([canonical(v) for v in record["totals"].values()])
            for t in ("services", "numbers", "protocols", "rates"):
                tables[t] = [[canonical(v) for v in row.values()] for row in record[t]]
    return from_csv, from_json


def texts(rows):
    return [[canonical(v) for v in row] for row in rows]


def compare(where, exported, expected):
    if len(exported) != len(expected):
        problem(where, f"{len(exported)} rows exported, {len(expected)} in the report")
    for i, (e, r) in enumerate(zip(exported, expected)):
        if e != r:
            problem(f"{where} row {i + 1}", f"exported {e}, report {r}")


def iso(date, time):
    d = date.replace(" ", "0")
    year = int(d[6:8])
    return "%04d-%s-%sT%s" % (1900 + year if year >= 80 else 2000 + year, d[0:2], d[3:5], time.replace(" ", "0"))


# The columns of months.csv.
MONTH_COLUMNS = ["complete", "capped", "services", "numbers", "calls", "connections", "connect_seconds", "transfers",
                 "report_transfers", "uploads", "upload_bytes", "upload_seconds", "downloads", "download_bytes",
                 "download_seconds", "bytes", "seconds", "aborts", "report_aborts", "accessories",
                 "report_accessories", "cps", "efficiency"]


def check_month(where, rep, ex):
    screen = rep["screen"]
    totals_row = screen[21]
    transfers = rep["transfers"]
    month = dict(zip(MONTH_COLUMNS, ex["months"][0])) if ex["months"] else {}
    # The report keeps a list's first lines; the exports every line.
    for table, column in (("transfers", "transfers"), ("aborts", "aborts"), ("accessories", "accessories")):
        if month.get("report_" + column) != str(len(rep[table])):
            problem(where, f"report_{column} {month.get('report_' + column)}, the report lists {len(rep[table])}")
        if month.get(column) != str(len(ex[table])):
            problem(where, f"{column} {month.get(column)}, {len(ex[table])} rows exported")
    capped = any(int(month.get(c, 0)) != int(month.get("report_" + c, 0))
                 for c in ("transfers", "aborts", "accessories"))
    if month.get("capped") != ("true" if capped else "false"):
        problem(where, f"capped {month.get('capped')}")
    names = {s[0]: s[1] for s in rep["services"]}
    legend = dict(rep["legend"])
    legend[0] = "Unknown"
    compare(where + " transfers", [[t[1], t[2], t[5], t[7]] + t[8:] for t in ex["transfers"][:len(transfers)]],
            texts([[t[0], t[1], t[2], t[3], t[4], t[7], t[8], t[9], t[11], t[12]] for t in transfers]))
    for got, row in zip(ex["transfers"], transfers):
        if got[0] != iso(row[0], row[1]) or got[3][:18].rstrip() != names.get(row[5], got[3][:18].rstrip()) or \
                got[6] != legend.get(row[6]):
            problem(where + " transfers", f"names or time {got[:7]}, report {row}")
    compare(where + " aborts", [[a[1], a[2], a[5], a[7], a[8]] for a in ex["aborts"][:len(rep["aborts"])]],
            texts([[a[0], a[1], a[2], a[4], a[6]] for a in rep["aborts"]]))
    compare(where + " accessories", [[a[1], a[2], a[5], a[6]] for a in ex["accessories"][:len(rep["accessories"])]],
            texts([[a[0], a[1], a[3], a[4]] for a in rep["accessories"]]))
    compare(where + " rates", ex["rates"], texts(rep["rates"]))
    if capped:
        return  # the report's other figures count only what its lists held
    uploads = [t for t in transfers if t[2] == "upload"]
    downloads = [t for t in transfers if t[2] == "download"]
    # A month without transfers writes no figures into the totals row: what
    # stands there is left from earlier months.
    moved = screen_count(totals_row, 20, 3) > 0
    figures = [screen_count(totals_row, 37, 12), screen_count(totals_row, 50, 9)] if moved else [0, 0]
    average = [screen_count(totals_row, 59, 6), screen_tenths(totals_row, 66)] if moved else [0, "0.0"]
    shown = [screen_count(screen[2], 20, 3), screen_count(screen[3], 20, 3), screen_count(screen[2], 34, 3),
             sum(s[2] for s in rep["services"]), sum(s[10] or 0 for s in rep["services"]),
             screen_count(totals_row, 20, 3), screen_count(screen[6], 20, 3),
             sum(t[4] for t in uploads), sum(t[7] for t in uploads), screen_count(screen[5], 20, 3),
             sum(t[4] for t in downloads), sum(t[7] for t in downloads)] + figures + \
        [screen_count(totals_row, 25, 3), screen_count(screen[4], 20, 3)] + average
    exported = [month[c] for c in MONTH_COLUMNS if c not in ("complete", "capped") and not c.startswith("report_")]
    compare(where + " months", [exported], texts([shown]))
    # The report shows 18 letters of a name; the time service's connect
    # time it leaves blank, and so does the export.
    compare(where + " services", [row[1:] for row in ex["services"]], texts([s[2:11] for s in rep["services"]]))
    for got, row in zip(ex["services"], rep["services"]):
        if got[0][:18].rstrip() != row[1]:
            problem(where + " services", f"name {got[0]!r}, report {row[1]!r}")
    compare(where + " numbers", ex["numbers"], texts([[n[5], n[1]] + n[2:5] for n in rep["numbers"]]))
    # Protocols by name: the figures of the transfer list, and the average
    # efficiency where the screen shows it.
    for p in ex["protocols"]:
        slots = [slot for slot, name in legend.items() if name == p[0]]
        if not slots:
            problem(where, f"protocol {p[0]!r} is not in the legend")
            continue
        mine = [t for t in transfers if t[6] in slots]
        b, s = sum(t[4] for t in mine), sum(t[7] for t in mine)
        figures = [str(len(mine)), str(sum(1 for a in rep["aborts"] if a[5] in slots)), str(b), str(s),
                   str(b // s if s else 0)]
        if p[1:6] != figures:
            problem(where, f"protocol {p[0]} figures {p[1:6]}, transfer list {figures}")
        row = PROTOCOL_ROWS[slots[0]] if slots[0] else 0  # "Unknown" has no row on the screen
        if row and mine and screen_tenths(screen[row], 66) != p[6]:
            problem(where, f"protocol {p[0]} efficiency {p[6]}, screen {screen[row][65:]!r}")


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
