// Bars and lines over a calendar-month axis with a tick at every year.
#include <algorithm>
#include <cstdio>

#include "export/html_chart_frame.h"
#include "export/html_palette.h"

namespace html {

namespace {

// The index counts months from January of the axis' first year, so division gives the year and the
// remainder the month. With first_month 11, slot 3 gives index 13: the next year, month 02.
std::string month_name(const MonthAxis& axis, std::size_t slot) {
  const int index = axis.first_month - 1 + static_cast<int>(slot);
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d", axis.first_year + index / 12, index % 12 + 1);
  return text;
}

// On an axis of up to 54 months the months are named too (every one, every
// second or every third), the years in a row below them: a few months' log
// would otherwise show only a year or two. 0 when the months are not named.
int month_label_step(std::size_t slots) {
  // At most 18 names fit in a row: 18 slots give step 1, 19 give 2, 37 give 3 and 55 give 0. An
  // empty axis gives 1.
  for (int step : {1, 2, 3})
    if (slots <= static_cast<std::size_t>(18 * step)) return step;
  return 0;
}

constexpr double kMonthRow = 16;  // the height the month names add below the axis

void month_names(std::string& out, const ChartFrame& frame, const MonthAxis& axis, int step) {
  static const char* const names[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const std::size_t slots = axis.present.size();
  // Needs at least one slot; open_month_plot() turns an empty axis away before it gets here.
  const double slot_width = frame.plot_width() / static_cast<double>(slots);
  for (std::size_t slot = 0; slot < slots; ++slot) {
    const int month = (axis.first_month - 1 + static_cast<int>(slot)) % 12;
    // Tests the calendar month, not the slot, so step 3 names Jan, Apr, Jul and Oct wherever the
    // axis begins.
    if (month % step != 0) continue;
    out += "<text class=\"tick month\" x=\"" + coord(frame.plot_left() + slot_width * (static_cast<double>(slot) + 0.5)) +
           "\" y=\"" + coord(frame.plot_bottom() + 18) + "\" text-anchor=\"middle\">" + names[month] + "</text>";
  }
  out += '\n';
}

// A tick where each year starts, its label in the middle of the year's slots;
// with many years only every second, fifth or tenth is named.
void year_axis(std::string& out, const ChartFrame& frame, const MonthAxis& axis) {
  const std::size_t slots = axis.present.size();
  const int step = month_label_step(slots);
  if (step) month_names(out, frame, axis, step);
  const double year_row = step ? kMonthRow : 0;
  const double slot_width = frame.plot_width() / static_cast<double>(slots);
  // Calendar years touched, rounded up: November to January is 10 + 3 + 11 = 24, so 2 years
  // although only three months.
  const int years = (axis.first_month - 1 + static_cast<int>(slots) + 11) / 12;
  int every = 1;
  // The same thinning as label_every(): 60 years give 60, then 30, then 12 at candidate 5, so
  // every fifth year is named.
  for (int candidate : {1, 2, 5, 10, 20, 50}) {
    every = candidate;
    if (years / candidate <= 25) break;
  }
  const double base = frame.plot_bottom();
  out += "<line class=\"axis\" x1=\"" + coord(frame.plot_left()) + "\" x2=\"" + coord(frame.plot_right()) +
         "\" y1=\"" + coord(base) + "\" y2=\"" + coord(base) + "\" stroke=\"" + kInk + "\"/>\n";
  for (std::size_t slot = 0; slot < slots;) {
    const int index = axis.first_month - 1 + static_cast<int>(slot);
    const int year = axis.first_year + index / 12;
    // The slots left in this year, cut off at the end of the axis. It is at least 1, so the loop
    // moves on; an axis starting in November has a first span of 2.
    const std::size_t span = std::min<std::size_t>(static_cast<std::size_t>(12 - index % 12), slots - slot);
    const double x = frame.plot_left() + slot_width * static_cast<double>(slot);
    // The tick grows by the height of the month row, so that it reaches down towards the year
    // labels.
    out += "<line class=\"year-tick\" x1=\"" + coord(x) + "\" x2=\"" + coord(x) + "\" y1=\"" + coord(base) +
           "\" y2=\"" + coord(base + 6 + year_row) + "\" stroke=\"" + kInk + "\"/>";
    // Counted from the first year, which is therefore named whatever the step.
    if ((year - axis.first_year) % every == 0) {
      out += "<text class=\"tick year\" x=\"" + coord(x + slot_width * static_cast<double>(span) / 2) + "\" y=\"" +
             coord(base + 18 + year_row) + "\" text-anchor=\"middle\">" + std::to_string(year) + "</text>";
    }
    out += '\n';
    slot += span;
  }
}

double largest_stack(const MonthAxis& axis, const std::vector<Series>& stacked) {
  double largest = 0;
  for (std::size_t slot = 0; slot < axis.present.size(); ++slot) {
    double sum = 0;
    // Negative values count as nothing, just as the bars draw them; otherwise they would lower the
    // sum below the height of the drawn stack.
    for (const Series& s : stacked) sum += std::max(0.0, value_at(s, slot));
    largest = std::max(largest, sum);
  }
  return largest;
}

double largest_value(const std::vector<Series>& lines) {
  double largest = 0;
  for (const Series& s : lines)
    for (double v : s.values) largest = std::max(largest, v);
  return largest;
}

// The frame, value axis and year axis of a chart over the months, its
// width per slot and its scale; false (the chart closed with a note) when
// there is no month to draw.
struct MonthPlot {
  // A copy for each chart, since the bottom margin may grow with the month names.
  ChartFrame frame;
  double slot_width = 0;
  // Drawing units per unit of value.
  double scale = 0;
};

bool open_month_plot(std::string& out, MonthPlot& plot, const ChartLabels& labels, const MonthAxis& axis,
                     double largest, ValueKind kind) {
  // Must come before anything is drawn: the plot's bottom and height follow from this margin. The
  // month row takes the plot height from 208 to 192.
  if (month_label_step(axis.present.size())) plot.frame.bottom += kMonthRow;
  open_chart(out, labels, plot.frame);
  const std::vector<double> ticks = axis_ticks(largest, kind);
  value_axis_upright(out, plot.frame, ticks, kind);
  // Returns before year_axis() and the slot width, which both divide by the number of slots.
  if (axis.present.empty()) {
    empty_note(out, plot.frame);
    close_chart(out);
    return false;
  }
  year_axis(out, plot.frame, axis);
  plot.slot_width = plot.frame.plot_width() / static_cast<double>(axis.present.size());
  // Scaled to the last tick rather than to the largest value, so that tick lies on the plot's top
  // edge and the bars agree with the grid. The ticks must not be empty, nor the last one zero.
  plot.scale = plot.frame.plot_height() / ticks.back();
  return true;
}

}  // namespace

std::string month_bar_chart(const ChartLabels& labels, const MonthAxis& axis, const std::vector<Series>& stacked,
                            ValueKind kind) {
  std::string out;
  MonthPlot plot;
  // On false the svg is already closed with its note, so the text can be returned as it is.
  if (!open_month_plot(out, plot, labels, axis, largest_stack(axis, stacked), kind)) return out;
  const ChartFrame& frame = plot.frame;
  const std::size_t slots = axis.present.size();
  const double slot_width = plot.slot_width, scale = plot.scale;
  // Four fifths of the slot, leaving a gap between neighbours: 12 months on the 860 wide plot give
  // slots of about 71.7 and bars of 57.3. The floor of 0.5 keeps bars visible on very long axes.
  const double bar_width = std::max(slot_width * 0.8, 0.5);
  for (std::size_t slot = 0; slot < slots; ++slot) {
    // A month without data gets no group and no hover text, unlike a present month whose values
    // are all zero.
    if (!axis.present[slot]) continue;
    std::string text = month_name(axis, slot);
    // The hover text gives the values as they are, while the rectangles below clamp negative ones
    // to zero.
    for (std::size_t i = 0; i < stacked.size(); ++i)
      text += (i == 0 ? " \xe2\x80\x94 " : "; ") + stacked[i].name + ": " +
              format_with_unit(value_at(stacked[i], slot), kind);
    out += "<g class=\"bar\">" + hover(text);
    const std::string x = coord(frame.plot_left() + slot_width * static_cast<double>(slot) + (slot_width - bar_width) / 2);
    // SVG's y grows downwards, so each rectangle is placed by first moving y up by its height. The
    // first series ends up at the bottom of the stack.
    double y = frame.plot_bottom();
    for (const Series& s : stacked) {
      const double height = std::max(0.0, value_at(s, slot)) * scale;
      if (height <= 0) continue;
      y -= height;
      out += "<rect x=\"" + x + "\" y=\"" + coord(y) + "\" width=\"" + coord(bar_width) + "\" height=\"" +
             coord(height) + "\" fill=\"" + s.colour + "\"/>";
    }
    out += "</g>\n";
  }
  close_chart(out);
  return out;
}

std::string month_line_chart(const ChartLabels& labels, const MonthAxis& axis, const std::vector<Series>& lines,
                             ValueKind kind) {
  std::string out;
  MonthPlot plot;
  if (!open_month_plot(out, plot, labels, axis, largest_value(lines), kind)) return out;
  const ChartFrame& frame = plot.frame;
  const std::size_t slots = axis.present.size();
  const double slot_width = plot.slot_width, scale = plot.scale;
  // Points sit in the middle of their slot, in line with the month names.
  auto x_of = [&](std::size_t slot) { return frame.plot_left() + slot_width * (static_cast<double>(slot) + 0.5); };
  auto y_of = [&](double v) { return frame.plot_bottom() - std::max(0.0, v) * scale; };
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const Series& s = lines[n];
    // Begins with the quote that closes the points attribute, so it must follow the points
    // directly.
    const std::string stroke = "\" " + line_stroke(s.colour, n);
    // One polyline per run of months without a gap.
    std::string points;
    auto flush = [&] {
      // Points are separated by spaces, so no space means a run of one month, which makes no line.
      // Its circle below still shows it.
      if (points.find(' ') != std::string::npos) out += "<polyline class=\"line\" points=\"" + points + stroke + "/>\n";
      points.clear();
    };
    for (std::size_t slot = 0; slot < slots; ++slot) {
      if (!axis.present[slot]) {
        // Ends the line at a gap instead of drawing across months that have no data.
        flush();
        continue;
      }
      if (!points.empty()) points += ' ';
      points += coord(x_of(slot)) + ',' + coord(y_of(value_at(s, slot)));
    }
    // The last run has no gap after it to end it.
    flush();
    // A second pass, because SVG paints in document order: the circles must follow their line to
    // lie on top of it and catch the pointer.
    for (std::size_t slot = 0; slot < slots; ++slot) {
      if (!axis.present[slot]) continue;
      out += "<circle class=\"point\" cx=\"" + coord(x_of(slot)) + "\" cy=\"" + coord(y_of(value_at(s, slot))) +
             "\" r=\"2\" fill=\"" + s.colour + "\">" +
             hover(month_name(axis, slot) + " \xe2\x80\x94 " + s.name + ": " + format_with_unit(value_at(s, slot), kind)) +
             "</circle>\n";
    }
  }
  close_chart(out);
  return out;
}

}  // namespace html
