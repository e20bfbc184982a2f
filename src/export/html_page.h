// The HTML page of a run: one self-contained HTML5 document (inline CSS and
// SVG, nothing fetched) made from the run's summary.
#pragma once

#include <string>

#include "export/html_summary.h"

namespace html {

struct PageInfo {
  std::string log_name;
  // An -A run has one set of figures, labelled with its first month; the
  // last month it covers is given here (0 when not known).
  int last_year = 0;
  int last_month = 0;
};

std::string page(const RunSummary& summary, const PageInfo& info);

// The page's parts, top to bottom.
std::string title_section(const RunSummary& summary, const PageInfo& info);
std::string year_table_section(const RunSummary& summary);
std::string month_charts_section(const RunSummary& summary);
std::string rate_section(const RunSummary& summary);
std::string protocol_section(const RunSummary& summary);
std::string service_section(const RunSummary& summary);
std::string abort_section(const RunSummary& summary);
std::string month_table_section(const RunSummary& summary);

// "November 1985".
std::string month_and_year(int year, int month);

}  // namespace html
