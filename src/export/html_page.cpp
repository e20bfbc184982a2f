/*
 * Builds the whole page as one string: the head with its inline stylesheet, then the sections in
 * reading order. page() keeps no state and writes nothing itself; each section function returns
 * finished markup from the same summary, and the caller stores the result. The stylesheet and the
 * sections are tied together by class names and ids such as months, year-months and chart, so a
 * name changed on one side must be changed on the other.
 */
#include "export/html_page.h"

#include "export/html_text.h"

namespace html {

namespace {

// System fonts only: the page must look right without a network.
constexpr const char* kStyle = R"(
:root { color-scheme: light; }
body { font: 14px/1.45 system-ui, "DejaVu Sans", Arial, sans-serif; color: #000; background: #fff;
  max-width: 1000px; margin: 1.5em auto; padding: 0 1em;
  -webkit-print-color-adjust: exact; print-color-adjust: exact; }
h1 { font-size: 1.6em; margin: 0 0 .2em; overflow-wrap: anywhere; }  /* a long log path must not widen the page */
h2 { font-size: 1.2em; margin: 1.6em 0 .5em; border-bottom: 2px solid #000; }
.period { margin: 0 0 .6em; font-size: 1.1em; }
.totals { display: flex; flex-wrap: wrap; gap: .4em 1.4em; padding: 0; list-style: none; }
.totals b { font-variant-numeric: tabular-nums; }
/* A chart is drawn 960 units wide with 12-unit text: below 900 px it keeps
   that width and scrolls, so that its text never falls under 11 px. */
.chart-box { overflow-x: auto; margin: .6em 0; }
svg.chart { display: block; width: 100%; min-width: 900px; height: auto; }
svg.chart text { font-size: 12px; fill: #000; }
svg.chart .chart-title { font-size: 14px; font-weight: bold; }
svg.chart .axis-label { font-style: italic; }
svg.chart .empty { fill: #555; }
svg.chart g.bar:hover rect, svg.chart circle.point:hover { stroke: #000; stroke-width: 1; }
.legend { display: flex; flex-wrap: wrap; gap: .3em 1em; padding: 0; margin: 0 0 1em; list-style: none; }
.legend svg { margin-right: .35em; vertical-align: -1px; }
.legend svg.line-swatch { vertical-align: 3px; }
table { border-collapse: collapse; margin: .6em 0 1em; }
caption { font-weight: bold; text-align: left; padding-bottom: .3em; }
th, td { padding: 2px 8px; border-bottom: 1px solid #bbb; text-align: left; }
th { border-bottom: 2px solid #000; }
td.n, th.n { text-align: right; font-variant-numeric: tabular-nums; white-space: nowrap; }
table.months, table.protocol-cps { font-size: 12px; }
table.protocol-cps th, table.protocol-cps td { padding: 2px 4px; }
table.months td, table.months tbody th { white-space: nowrap; }
table.months { width: 100%; }
table.months th, table.months td { padding: 2px 4px; }
/* Headings wrap word by word, so that the figures set the columns' widths. */
table.months thead th { white-space: normal; vertical-align: bottom; }
/* The month stays in view while a narrow window scrolls the figures. */
table.months tbody th { font-weight: normal; border-bottom: 1px solid #bbb; position: sticky; left: 0; background: #fff; }
.wide { overflow-x: auto; }
/* The month table may be wider than the text: up to 1240 px, centred on the page. */
#months .wide { width: min(1240px, calc(100vw - 2em)); position: relative; left: 50%; transform: translateX(-50%); }
details.year-months { margin: .2em 0; }
details.year-months summary { cursor: pointer; padding: .15em 0; }
svg.inline-bar { vertical-align: middle; margin-left: .5em; }
a { color: #0059a0; }
@media print {
  body { max-width: none; margin: 0; font-size: 11px; }
  section { break-inside: avoid; }
  table.months { break-inside: auto; }
  #months .wide { width: auto; left: 0; transform: none; }
  /* Paper cannot unfold a year: every year's months are printed. */
  details.year-months::details-content { content-visibility: visible; }
  svg.chart { min-width: 0; }
  table.months, table.protocol-cps { font-size: 7pt; }
  .wide { overflow: visible; }
  a { color: #000; text-decoration: none; }
}
)";

}  // namespace

std::string page(const RunSummary& summary, const PageInfo& info) {
  // The charset has to stand before the title, which already holds a dash in UTF-8 bytes; the
  // month table's headings carry soft hyphens in the same encoding.
  std::string out = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
  // Without this, phones lay the page out on a wider virtual screen, and the widths taken from
  // 100vw would follow that instead of the device.
  out += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
  out += "<meta name=\"generator\" content=\"TALLEX 2.6\">\n";
  // The log name is free text, so a & or < in it must be escaped to stay text.
  out += "<title>" + escape("TALLEX \xe2\x80\x94 " + info.log_name) + "</title>\n";
  // Goes in unescaped, since entities are not decoded inside a style element. The stylesheet must
  // therefore never contain a closing style tag.
  out += "<style>" + std::string(kStyle) + "</style>\n</head>\n<body>\n";
  // The one section that also needs the page info: the log name for the heading, and the last
  // month to extend the period of an accumulated report.
  out += title_section(summary, info);
  // Its year links point to anchors such as #months-2024, which month_table_section() writes
  // further down.
  out += year_table_section(summary);
  out += month_charts_section(summary);
  out += rate_section(summary);
  out += protocol_section(summary);
  out += service_section(summary);
  out += abort_section(summary);
  // Must stay on the same page as the year table, or that table's links lose their targets. Only
  // the first block of a year carries the id, so ids stay unique when the log goes back in time.
  out += month_table_section(summary);
  out += "</body>\n</html>\n";
  return out;
}

}  // namespace html
