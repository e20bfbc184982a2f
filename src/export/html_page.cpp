/*
 * Assembles the whole page as one string: the head with its title and inline style sheet, then the
 * body from the seven section functions, called in the order they appear on the page. Each section
 * gets the summary by const reference and returns its own markup, so the sections share no state
 * here. The class names in the style sheet tie it to the markup: n, for instance, is what
 * number_cell and number_heading write to align figures to the right. Renaming a class on one side
 * silently loses its styling.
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
h1 { font-size: 1.6em; margin: 0 0 .2em; }
h2 { font-size: 1.2em; margin: 1.6em 0 .5em; border-bottom: 2px solid #000; }
.period { margin: 0 0 .6em; font-size: 1.1em; }
.totals { display: flex; flex-wrap: wrap; gap: .4em 1.4em; padding: 0; list-style: none; }
.totals b { font-variant-numeric: tabular-nums; }
svg.chart { display: block; width: 100%; height: auto; margin: .6em 0; }
svg.chart text { font-size: 12px; fill: #000; }
svg.chart .chart-title { font-size: 14px; font-weight: bold; }
svg.chart .axis-label { font-style: italic; }
svg.chart .empty { fill: #555; }
svg.chart g.bar:hover rect, svg.chart circle.point:hover { stroke: #000; stroke-width: 1; }
.legend { display: flex; flex-wrap: wrap; gap: .3em 1em; padding: 0; margin: 0 0 1em; list-style: none; }
.legend svg { margin-right: .35em; vertical-align: -1px; }
table { border-collapse: collapse; margin: .6em 0 1em; }
caption { font-weight: bold; text-align: left; padding-bottom: .3em; }
th, td { padding: 2px 8px; border-bottom: 1px solid #bbb; text-align: left; }
th { border-bottom: 2px solid #000; }
td.n, th.n { text-align: right; font-variant-numeric: tabular-nums; white-space: nowrap; }
table.months, table.protocol-cps { font-size: 12px; }
table.protocol-cps th, table.protocol-cps td { padding: 2px 4px; }
table.months td { white-space: nowrap; }
.wide { overflow-x: auto; }
svg.inline-bar { vertical-align: middle; margin-left: .5em; }
a { color: #0059a0; }
@media print {
  body { max-width: none; margin: 0; font-size: 11px; }
  section { break-inside: avoid; }
  table.months { break-inside: auto; }
  table.months, table.protocol-cps { font-size: 7pt; }
  .wide { overflow: visible; }
  a { color: #000; text-decoration: none; }
}
)";

}  // namespace

std::string page(const RunSummary& summary, const PageInfo& info) {
  std::string out = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
  out += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
  out += "<meta name=\"generator\" content=\"TALLEX 2.6\">\n";
  // The three escaped bytes are an em dash in UTF-8, which fits the charset declared above and
  // passes through escape unchanged. The blank after them also ends the hex escape; a hex digit
  // there would be read as part of it.
  out += "<title>" + escape("TALLEX \xe2\x80\x94 " + info.log_name) + "</title>\n";
  // The style sheet goes in without escape: browsers do not decode character references inside a
  // style element, so the quotes around the font name would break.
  out += "<style>" + std::string(kStyle) + "</style>\n</head>\n<body>\n";
  out += title_section(summary, info);
  out += month_charts_section(summary);
  out += rate_section(summary);
  out += protocol_section(summary);
  out += service_section(summary);
  out += abort_section(summary);
  out += month_table_section(summary);
  out += "</body>\n</html>\n";
  return out;
}

}  // namespace html
