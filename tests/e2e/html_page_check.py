#!/usr/bin/env python3
"""Reads a page that tallex --html wrote (and, if given, the DOM Chromium
made of it) and checks it against the reports of the same run.

usage: html_page_check.py PAGE REPORT_DIR [DOM_DUMP]
Prints one line per failure and exits 1 when there was any."""
import os
import re
import sys
from html.parser import HTMLParser

failures = []


def fail(text):
    failures.append(text)
    print("FAIL:", text)


class Page(HTMLParser):
    """The parts of the page the checks read: charts with their bars and
    points, tables as rows of cell texts, the totals, and what would be
    fetched from elsewhere."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.charts = {}        # data-chart -> {"bars": n, "points": n, "titles": [...], "texts": {...}}
        self.tables = {}        # class -> [[cell text, ...], ...] (body rows)
        self.headings = {}      # class -> [heading text, ...]
        self.links = []         # hrefs of the months table
        self.totals = {}
        self.outside = []       # elements or attributes that load something
        self.section_ids = []
        self.year_seconds = []  # the years table's connect times, in seconds
        self._chart = None
        self._table = None
        self._row = None
        self._cell = None
        self._in_head = False
        self._total = None
        self._title = None
        self._text_class = None
        self._hover = 0  # inside a <title>: a hover text, not a cell's

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if tag in ("script", "link", "img", "iframe", "object", "embed", "audio", "video", "source", "image"):
            self.outside.append(tag)
        for name in ("src", "srcset", "data", "xlink:href"):
            if name in a:
                self.outside.append(name + "=" + a[name])
        if "style" in a and "url(" in a["style"]:
            self.outside.append("style url()")
        if tag in ("section", "header") and "id" in a:
            self.section_ids.append(a["id"])
        if tag == "svg" and "data-chart" in a:
            self._chart = self.charts.setdefault(a["data-chart"], {"bars": 0, "points": 0, "titles": [], "texts": {}})
        if self._chart is not None:
            cls = a.get("class", "")
            if tag == "g" and cls == "bar":
                self._chart["bars"] += 1
            if tag == "circle" and cls == "point":
                self._chart["points"] += 1
            if tag == "title":
                self._title = ""
            if tag == "text":
                self._text_class = cls
                self._chart["texts"].setdefault(cls, []).append("")
        if tag == "table":
            self._table = self.tables.setdefault(a.get("class", ""), [])
            self._headings = self.headings.setdefault(a.get("class", ""), [])
        if tag == "thead":
            self._in_head = True
        if tag == "tr" and self._table is not None:
            # The month table is one table per year: the first names the columns.
            self._row = (self._headings if not self._headings else []) if self._in_head else []
            if not self._in_head:
                self._table.append(self._row)
        if tag in ("td", "th") and self._row is not None:
            self._cell = ""
        if tag == "a" and self._table is self.tables.get("months") and "href" in a:
            self.links.append(a["href"])
        if tag == "title":
            self._hover += 1
        if tag == "b" and "data-total" in a:
            self._total = a["data-total"]
            self.totals[self._total] = ""
            if "data-seconds" in a:
                self.totals[self._total + " seconds"] = a["data-seconds"]
        if tag == "td" and "data-seconds" in a and self._table is self.tables.get("years"):
            self.year_seconds.append(int(a["data-seconds"]))

    def handle_endtag(self, tag):
        if tag == "title":
            self._hover -= 1
        if tag == "svg":
            self._chart = None
        if tag == "title" and self._title is not None and self._chart is not None:
            self._chart["titles"].append(self._title)
            self._title = None
        if tag == "text":
            self._text_class = None
        if tag == "thead":
            self._in_head = False
        if tag in ("td", "th") and self._cell is not None:
            self._row.append(self._cell.replace("\u00ad", "").strip())
            self._cell = None
        if tag == "tr":
            self._row = None
        if tag == "table":
            self._table = None
        if tag == "b":
            self._total = None

    def handle_data(self, data):
        if self._title is not None:
            self._title += data
        if self._text_class is not None and self._chart is not None:
            self._chart["texts"][self._text_class][-1] += data
        if self._cell is not None and not self._hover:
            self._cell += data
        if self._total is not None:
            self.totals[self._total] += data


def read_page(path):
    page = Page()
    with open(path, encoding="utf-8") as f:
        text = f.read()
    page.feed(text)
    page.close()
    return page, text


def number(text):
    return int(text.replace(",", "")) if text else 0


def seconds_of(hms):
    h, m, s = (int(x) for x in hms.split(":"))
    return h * 3600 + m * 60 + s


def report_months(path):
    """The months a report file holds, each as a dict of its figures, in
    the order they were written (a file is appended to when a month of
    the same name comes again)."""
    with open(path, "rb") as f:
        text = f.read().decode("cp437")
    lines = text.split("\r\n")
    starts = [i for i, l in enumerate(lines) if l.startswith("TALLEX 2.6 ")]
    months = []
    for n, start in enumerate(starts):
        segment = lines[start:starts[n + 1] if n + 1 < len(starts) else len(lines)]
        m = {"calls": 0, "transfers": 0, "bytes": 0, "cps": 0, "eff": "0.0", "connections": 0, "aborts": 0,
             "protocols": {}, "services": [], "reasons": []}
        for i, line in enumerate(segment):
            found = re.match(r"^ Dialnames\s+\d+\s+Calls\s+(\d+)", line)
            if found:
                m["calls"] = int(found.group(1))
            # The screen copy's rows of figures: CPS and efficiency stand at
            # fixed columns (a shorter value can leave a digit of a longer
            # one after them, as on the DOS screen).
            if line.startswith(" File Transfers"):
                m["transfers"] = number(line[15:24].strip())
                m["bytes"] = number(line[30:48].strip())
                m["cps"], m["eff"] = number(line[58:64].strip()), line[65:70].strip()
            elif 1 <= i <= 24 and len(line) >= 70 and re.match(r"^ \S", line) and line[65:70].strip():
                m["protocols"][line[1:18].strip()] = line[65:70].strip()
            if line.startswith("Con Service Name       No."):
                for row in segment[i + 1:]:
                    if not row.strip():
                        break
                    m["connections"] += int(row[23:26])
                    # At the row's end: a wide efficiency pushes it to the right.
                    time = re.search(r"(\d+): *(\d+): *(\d+)$", row[65:])
                    m["services"].append({"name": row[4:22].rstrip(), "connections": int(row[23:26]),
                                          "transfers": int(row[27:30]),
                                          "bytes": number(row[35:45].strip()) + number(row[50:60].strip()),
                                          "seconds": seconds_of(":".join(time.groups())) if time else None})
            if line == "Transfer Aborts":
                for row in segment[i + 2:]:
                    if not row.strip():
                        break
                    m["aborts"] += 1
                    found = re.match(r"^.{8} .{5} (?:Upl|Dnl) [ \d]{3} .{13} \d\d (.*)$", row)
                    m["reasons"].append(found.group(1) if found else "?")
        months.append(m)
    return months


def check_against_reports(page, page_path, report_dir):
    # The months table: the month, its report, then the columns of months.csv.
    names = page.headings.get("months", [])
    rows = [dict(zip(names, row)) for row in page.tables.get("months", [])]
    if not rows:
        fail("the months table is empty")
        return
    queues = {}
    page_dir = os.path.dirname(os.path.abspath(page_path))
    for row, link in zip(rows, page.links):
        month = row["month"]
        report = os.path.normpath(os.path.join(page_dir, link))
        if report not in queues:
            if not os.path.isfile(report):
                fail(f"{month} links to {link}, which is no report")
                continue
            queues[report] = report_months(report)
        if not queues[report]:
            fail(f"{month}: {link} holds fewer months than the page lists")
            continue
        r = queues[report].pop(0)
        page_figures = {key: number(row[key]) for key in ("calls", "connections", "transfers", "bytes", "aborts", "cps")}
        for key, value in page_figures.items():
            if value != r[key]:
                fail(f"{month} {key}: page {value}, report {r[key]}")
        if number(row["uploads"]) + number(row["downloads"]) != page_figures["transfers"]:
            fail(f"{month}: uploads and downloads do not add up to the transfers")
        if r["transfers"] and row["efficiency"] != r["eff"]:
            fail(f"{month} efficiency: page {row['efficiency']}, report {r['eff']}")
    for report, left in queues.items():
        if left:
            fail(f"{report} holds {len(left)} month(s) the page does not list")
    every_month = [m for root, _, files in os.walk(report_dir) for f in files if f.startswith("STATS.")
                   for m in report_months(os.path.join(root, f))]
    if len(every_month) != len(rows):
        fail(f"the page lists {len(rows)} months, the reports hold {len(every_month)}")
    check_services(page, every_month)
    reasons = {}
    for m in every_month:
        for reason in m["reasons"]:
            reasons[reason] = reasons.get(reason, 0) + 1
    shown = {t.rsplit(": ", 1)[0]: number(t.rsplit(": ", 1)[1]) for t in page.charts.get("aborts", {}).get("titles", [])}
    if shown != reasons:
        fail(f"aborts by reason: page {shown}, reports {reasons}")

    def column_sum(*keys):
        return sum(number(row[key]) for row in rows for key in keys)

    expected = {"months": len(rows), "calls": column_sum("calls"), "connections": column_sum("connections"),
                "transfers": column_sum("transfers"), "bytes": column_sum("upload bytes", "download bytes"),
                "aborts": column_sum("aborts")}
    for key, value in expected.items():
        if number(page.totals.get(key, "")) != value:
            fail(f"total {key}: {page.totals.get(key)} on the page, {value} over the months")
    seconds = int(page.totals.get("connect-time seconds", "-1"))
    if seconds != column_sum("connect seconds"):
        fail(f"total connect time {seconds} s is not {column_sum('connect seconds')} seconds")
    if page.totals.get("connect-time") != hours_text(seconds) + " h":
        fail(f"total connect time reads {page.totals.get('connect-time')!r}, not {hours_text(seconds)} h")
    check_years(page, rows)


def hours_text(seconds):
    hours = seconds / 3600
    return f"{hours:.1f}" if hours < 9.95 else f"{round(hours):,}"


def check_years(page, month_rows):
    """The years table against the sums of its months in the month table."""
    sums = {}
    for row in month_rows:
        year = row["month"][:4]
        if year == "0000":
            continue
        to = sums.setdefault(year, {"months": 0, "calls": 0, "connections": 0, "seconds": 0, "transfers": 0,
                                    "bytes": 0, "aborts": 0})
        to["months"] += 1
        for key in ("calls", "connections", "transfers", "aborts"):
            to[key] += number(row[key])
        to["seconds"] += number(row["connect seconds"])
        to["bytes"] += number(row["upload bytes"]) + number(row["download bytes"])
    shown = {}
    for (year, months, calls, connections, hours, transfers, bytes_, aborts), seconds in zip(
            page.tables.get("years", []), page.year_seconds):
        shown[year] = {"months": number(months), "calls": number(calls), "connections": number(connections),
                       "seconds": seconds, "transfers": number(transfers), "bytes": number(bytes_),
                       "aborts": number(aborts)}
        if hours != hours_text(seconds):
            fail(f"year {year}: {hours} hours for {seconds} seconds")
    if shown != sums:
        fail(f"the years table {shown} is not the sum of its months {sums}")


def check_services(page, every_month):
    """The services table against the sums of the months' Dial services rows
    (the report shows a name's first 18 characters)."""
    sums = {}
    for m in every_month:
        for s in m["services"]:
            to = sums.setdefault(s["name"], {"connections": 0, "transfers": 0, "bytes": 0, "seconds": 0})
            for key in ("connections", "transfers", "bytes"):
                to[key] += s[key]
            to["seconds"] = None if s["seconds"] is None or to["seconds"] is None else to["seconds"] + s["seconds"]
    rows = page.tables.get("services", [])
    longest = sorted((s["seconds"] or 0 for s in sums.values()), reverse=True)[:15]
    if len(rows) != min(15, len(sums)):
        fail(f"{len(rows)} services on the page, {len(sums)} in the reports")
    for name, time, connections, transfers, bytes_ in rows:
        r = sums.get(name[:18].rstrip())
        if r is None:
            fail(f"service {name} is in no report")
            continue
        page_figures = {"connections": number(connections), "transfers": number(transfers), "bytes": number(bytes_),
                        "seconds": None if time == "not counted" else seconds_of(time)}
        if page_figures != r:
            fail(f"service {name}: page {page_figures}, reports {r}")
    shown = [seconds_of(row[1]) if row[1] != "not counted" else 0 for row in rows]
    if shown != longest:
        fail(f"the services shown are not those with the longest connect time: {shown} vs {longest}")


def check_structure(page, text):
    if page.outside:
        fail(f"the page loads from elsewhere: {page.outside}")
    if re.search(r"@import|url\(|https?://(?!www\.w3\.org/2000/svg\")", text):
        fail("the page names an address outside itself")
    wanted = ["title", "years", "per-month", "rates", "protocols", "services", "aborts", "months"]
    if page.section_ids != wanted:
        fail(f"sections {page.section_ids}, expected {wanted}")
    months = {row[0] for row in page.tables.get("months", [])}
    years = {m[:4] for m in months}
    counts = {"bytes": ("bars", len(months)), "connect-time": ("bars", len(months)),
              "calls": ("points", 2 * len(months)), "rates": ("bars", len(years)),
              "protocol-bytes": ("bars", len(page.tables.get("protocol-cps", []))),
              "protocol-efficiency": ("bars", len(page.tables.get("protocol-cps", []))),
              # A point per year a drawn protocol (the seven with most bytes) carried something.
              "protocol-cps": ("points", sum(1 for row in page.tables.get("protocol-cps", [])[:7] for cell in row[1:]
                                             if cell))}
    for chart, (kind, expected) in counts.items():
        got = page.charts.get(chart, {}).get(kind)
        if got != expected:
            fail(f"chart {chart}: {got} {kind}, expected {expected}")
    # Up to 18 months on the axis, each is named (the years in a row below).
    dated = sorted(m for m in months if not m.startswith("0000"))
    if dated:
        first, last = (int(m[:4]) * 12 + int(m[5:]) - 1 for m in (dated[0], dated[-1]))
        names = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"]
        wanted = [names[k % 12] for k in range(first, last + 1)] if last - first < 18 else None
        shown = page.charts.get("bytes", {}).get("texts", {}).get("tick month")
        if wanted and shown != wanted:
            fail(f"the month axis names {shown}, not {wanted}")
    if len(years) <= 25 and page.charts.get("bytes", {}).get("texts", {}).get("tick year") != sorted(years):
        fail(f"the year ticks are not {sorted(years)}")
    for chart, figures in page.charts.items():
        if not figures["texts"].get("chart-title") or len(figures["texts"].get("axis-label", [])) != 2:
            fail(f"chart {chart} lacks its title or an axis label")
        if figures["bars"] + figures["points"] and not figures["titles"]:
            fail(f"chart {chart} has no hover titles")
    shown = [number(t) for t in page.charts.get("protocol-bytes", {}).get("texts", {}).get("bar-value", [])]
    if shown != sorted(shown, reverse=True):
        fail(f"the protocols are not in the order of their bytes: {shown}")
    names = [row[0] for row in page.tables.get("protocol-cps", [])]
    if names != page.charts.get("protocol-bytes", {}).get("texts", {}).get("bar-label"):
        fail("the CPS table lists the protocols in another order than the bytes chart")
    aborts = sum(int(t.rsplit(": ", 1)[1].replace(",", "")) for t in page.charts.get("aborts", {}).get("titles", []))
    if aborts != number(page.totals.get("aborts", "")):
        fail(f"the abort reasons add up to {aborts}, the total is {page.totals.get('aborts')}")


def main():
    page_path, report_dir = sys.argv[1], sys.argv[2]
    page, text = read_page(page_path)
    check_structure(page, text)
    check_against_reports(page, page_path, report_dir)
    if len(sys.argv) > 3:
        dom, _ = read_page(sys.argv[3])
        for chart, figures in page.charts.items():
            seen = dom.charts.get(chart, {})
            if (seen.get("bars"), seen.get("points")) != (figures["bars"], figures["points"]):
                fail(f"the browser made chart {chart} into {seen.get('bars')} bars and {seen.get('points')} points")
        if len(dom.tables.get("months", [])) != len(page.tables.get("months", [])):
            fail("the browser's months table differs from the page's")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
