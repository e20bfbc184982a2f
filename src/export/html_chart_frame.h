// What every chart of the page shares: the svg element with its title and
// axis labels, and the value axis with its grid. Used by the chart files only.
#pragma once

#include <string>
#include <vector>

#include "export/html_chart.h"

namespace html {

struct ChartFrame {
  double width = 960;
  double height = 300;
  double left = 76;   // value labels, and the y axis label turned upright
  double right = 24;
  double top = 40;    // the chart title
  double bottom = 52; // ticks and the x axis label
  double plot_left() const { return left; }
  double plot_right() const { return width - right; }
  double plot_top() const { return top; }
  double plot_bottom() const { return height - bottom; }
  double plot_width() const { return plot_right() - plot_left(); }
  double plot_height() const { return plot_bottom() - plot_top(); }
};

// Opens the svg and writes the title and both axis labels.
void open_chart(std::string& out, const ChartLabels& labels, const ChartFrame& frame);
void close_chart(std::string& out);
// The upright value axis: a grid line and a label at every tick.
void value_axis_upright(std::string& out, const ChartFrame& frame, const std::vector<double>& ticks, ValueKind kind);
// The lying value axis of horizontal bars, below the plot.
void value_axis_lying(std::string& out, const ChartFrame& frame, const std::vector<double>& ticks, ValueKind kind);
// A note in the middle of a chart that has nothing to draw.
void empty_note(std::string& out, const ChartFrame& frame);
// The series' value at a slot; 0 past its end.
inline double value_at(const Series& s, std::size_t slot) { return slot < s.values.size() ? s.values[slot] : 0.0; }
// Of `count` categories side by side, every how many is named: all while
// they fit, else every second, fifth, tenth ...
inline std::size_t label_every(std::size_t count) {
  std::size_t every = 1;
  for (std::size_t candidate : {1, 2, 5, 10, 20, 50}) {
    every = candidate;
    if (count / candidate <= 25) break;
  }
  return every;
}
// Dashes tell the lines apart where colours print alike (or come round again).
inline const char* dash_pattern(std::size_t line) {
  static const char* const patterns[] = {"", "7 4", "2 3", "9 3 2 3"};
  return patterns[line % 4];
}
// The stroke attributes of line number `line` of a chart.
std::string line_stroke(const std::string& colour, std::size_t line);
// A <title> element; the text is escaped here.
std::string hover(const std::string& text);

}  // namespace html
