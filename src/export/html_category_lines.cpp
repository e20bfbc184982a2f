// Lines over named categories (the years), one per series.
#include <algorithm>
#include <cmath>

#include "export/html_chart_frame.h"
#include "export/html_palette.h"

namespace html {

std::string category_line_chart(const ChartLabels& labels, const std::vector<std::string>& categories,
                                const std::vector<Series>& lines, ValueKind kind) {
  ChartFrame frame;
  std::string out;
  // Starts at 0, so that a chart whose values are all missing still gets a valid axis.
  double largest = 0;
  for (const Series& s : lines)
    for (double v : s.values)
      if (!std::isnan(v)) largest = std::max(largest, v);
  const std::vector<double> ticks = axis_ticks(largest, kind);
  open_chart(out, labels, frame);
  value_axis_upright(out, frame, ticks, kind);
  // Leaves before the slot width is divided by the number of categories.
  if (categories.empty() || lines.empty()) {
    empty_note(out, frame);
    close_chart(out);
    return out;
  }
  const double slot_width = frame.plot_width() / static_cast<double>(categories.size());
  const double scale = frame.plot_height() / ticks.back();
  // Points sit in the middle of their slots: with four years the first is an eighth of the plot
  // width from the left edge.
  auto x_of = [&](std::size_t c) { return frame.plot_left() + slot_width * (static_cast<double>(c) + 0.5); };
  auto y_of = [&](double v) { return frame.plot_bottom() - std::max(0.0, v) * scale; };
  const std::size_t every = label_every(categories.size());
  for (std::size_t c = 0; c < categories.size(); c += every)
    out += "<text class=\"tick\" x=\"" + coord(x_of(c)) + "\" y=\"" + coord(frame.plot_bottom() + 18) +
           "\" text-anchor=\"middle\">" + escape(categories[c]) + "</text>\n";
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const Series& s = lines[n];
    std::string points;
    // Ends the current run of points. They are joined by spaces, so text without a space holds at
    // most one point, which makes no line; the circle drawn later still shows it.
    auto flush = [&] {
      if (points.find(' ') != std::string::npos)
        out += "<polyline class=\"line\" points=\"" + points + "\" " + line_stroke(s.colour, n) + "/>\n";
      points.clear();
    };
    for (std::size_t c = 0; c < categories.size(); ++c) {
      const double v = value_at(s, c);
      if (std::isnan(v)) {
        flush();
        continue;
      }
      if (!points.empty()) points += ' ';
      points += coord(x_of(c)) + ',' + coord(y_of(v));
    }
    // The last run has no missing value after it to end it.
    flush();
    // A second pass, because SVG paints in document order: the circles must follow their series'
    // line to lie on top of it.
    for (std::size_t c = 0; c < categories.size(); ++c) {
      const double v = value_at(s, c);
      if (std::isnan(v)) continue;
      out += "<circle class=\"point\" cx=\"" + coord(x_of(c)) + "\" cy=\"" + coord(y_of(v)) + "\" r=\"2.5\" fill=\"" +
             s.colour + "\">" + hover(categories[c] + " \xe2\x80\x94 " + s.name + ": " + format_with_unit(v, kind)) +
             "</circle>\n";
    }
  }
  close_chart(out);
  return out;
}

}  // namespace html
