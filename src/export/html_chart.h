// SVG charts of the HTML page, as pure functions of plain numbers. Every
// chart is one <svg> with a title, axis labels, and a <title> on every bar
// and point so that a pointer shows the exact figure. Bars are <g
// class="bar"> groups and points <circle class="point">, one per figure
// shown, which the browser test counts.
#pragma once

#include <limits>
#include <string>
#include <vector>

#include "export/html_text.h"

namespace html {

struct ChartLabels {
  std::string id;  // the svg's data-chart attribute, unique on the page
  std::string title;
  std::string x_label;
  std::string y_label;
};

struct Series {
  std::string name;
  std::string colour;
  std::vector<double> values;  // one per slot of the axis
};

// Calendar months from the first one on, one slot each; a month without
// figures (none in the log, or outside the range) is not present.
struct MonthAxis {
  int first_year = 0;  // four digits
  int first_month = 1;
  std::vector<bool> present;
};

// Bars over the months, the series stacked from the bottom in their order.
std::string month_bar_chart(const ChartLabels& labels, const MonthAxis& axis, const std::vector<Series>& stacked,
                            ValueKind kind);
// One line per series over the months, broken where a month is missing.
std::string month_line_chart(const ChartLabels& labels, const MonthAxis& axis, const std::vector<Series>& lines,
                             ValueKind kind);

// A value a series does not have at a slot (NaN): no point, and its line
// is broken there.
inline constexpr double kNoValue = std::numeric_limits<double>::quiet_NaN();

// One line per series over named categories (years), a point at each value.
std::string category_line_chart(const ChartLabels& labels, const std::vector<std::string>& categories,
                                const std::vector<Series>& lines, ValueKind kind);

// One full-height bar per category (a year) split into the parts' shares.
// `unit` names what is counted ("connections") in the hover titles.
std::string share_bar_chart(const ChartLabels& labels, const std::vector<std::string>& categories,
                            const std::vector<Series>& parts, const std::string& unit);

struct Bar {
  std::string label;
  double value = 0.0;
  std::string colour;
};
// Horizontal bars, one row each, longest scale at the largest value.
std::string horizontal_bar_chart(const ChartLabels& labels, const std::vector<Bar>& bars, ValueKind kind);

// An HTML legend: a swatch and the name of each series.
std::string legend(const std::vector<Series>& series);
// The same for line charts: each swatch a short line in the series' dash.
std::string line_legend(const std::vector<Series>& lines);

// The tick values of an axis that must reach `max_value`: 0, step, ... up to
// the first tick at or above it (at least one step). Whole steps for whole
// figures; a duration's steps are whole hours when it spans an hour or more.
std::vector<double> axis_ticks(double max_value, ValueKind kind);

}  // namespace html
