/*
 * Writes the SVG parts that the charts have in common and chooses the tick values of their axes.
 * Everything is appended to a string the caller owns. A chart opens its frame, adds an axis, draws
 * its own marks or the empty note, and closes the frame last, since opening leaves a div and an
 * svg element open. The marks must be scaled by the same last tick as the axis, or they will not
 * meet the grid lines.
 */
#include "export/html_chart_frame.h"

#include <algorithm>
#include <cmath>

#include "export/html_palette.h"

namespace html {

void open_chart(std::string& out, const ChartLabels& labels, const ChartFrame& frame) {
  const std::string w = coord(frame.width), h = coord(frame.height);
  out += "<div class=\"chart-box\"><svg class=\"chart\" data-chart=\"" + escape(labels.id) + "\" viewBox=\"0 0 " + w + ' ' + h +
         "\" width=\"" + w + "\" height=\"" + h + "\" role=\"img\" aria-label=\"" + escape(labels.title) +
         "\" xmlns=\"http://www.w3.org/2000/svg\">\n";
  // At the left, not centred: a chart wider than a phone's screen scrolls,
  // and its title must show without scrolling.
  out += "<text class=\"chart-title\" x=\"" + coord(frame.plot_left()) + "\" y=\"22\">" +
         escape(labels.title) + "</text>\n";
  out += "<text class=\"axis-label\" x=\"" + coord(frame.plot_left() + frame.plot_width() / 2) + "\" y=\"" +
         coord(frame.height - 8) + "\" text-anchor=\"middle\">" + escape(labels.x_label) + "</text>\n";
  const std::string mid = coord(frame.plot_top() + frame.plot_height() / 2);
  // The label is turned around its own anchor, so the rotation must name the same point as x and
  // y; otherwise the text would swing away from the axis.
  out += "<text class=\"axis-label\" x=\"14\" y=\"" + mid + "\" text-anchor=\"middle\" transform=\"rotate(-90 14 " +
         mid + ")\">" + escape(labels.y_label) + "</text>\n";
}

void close_chart(std::string& out) { out += "</svg></div>\n"; }

// Needs a non-empty list whose last tick is above zero, as that tick is the divisor. It lands on
// the top edge of the plot and 0 on the bottom; with a last tick of 100, 50 lies halfway.
void value_axis_upright(std::string& out, const ChartFrame& frame, const std::vector<double>& ticks, ValueKind kind) {
  const double top = ticks.back();
  for (double tick : ticks) {
    const std::string y = coord(frame.plot_bottom() - frame.plot_height() * tick / top);
    out += "<line class=\"grid\" x1=\"" + coord(frame.plot_left()) + "\" x2=\"" + coord(frame.plot_right()) +
           "\" y1=\"" + y + "\" y2=\"" + y + "\" stroke=\"" + kGrid + "\"/>";
    out += "<text class=\"tick\" x=\"" + coord(frame.plot_left() - 6) + "\" y=\"" + y +
           "\" dy=\"0.35em\" text-anchor=\"end\">" + escape(axis_label(tick, kind)) + "</text>\n";
  }
}

void value_axis_lying(std::string& out, const ChartFrame& frame, const std::vector<double>& ticks, ValueKind kind) {
  const double top = ticks.back();
  for (double tick : ticks) {
    const std::string x = coord(frame.plot_left() + frame.plot_width() * tick / top);
    out += "<line class=\"grid\" x1=\"" + x + "\" x2=\"" + x + "\" y1=\"" + coord(frame.plot_top()) + "\" y2=\"" +
           coord(frame.plot_bottom()) + "\" stroke=\"" + kGrid + "\"/>";
    out += "<text class=\"tick\" x=\"" + x + "\" y=\"" + coord(frame.plot_bottom() + 16) +
           "\" text-anchor=\"middle\">" + escape(axis_label(tick, kind)) + "</text>\n";
  }
}

void empty_note(std::string& out, const ChartFrame& frame) {
  out += "<text class=\"empty\" x=\"" + coord(frame.plot_left() + frame.plot_width() / 2) + "\" y=\"" +
         coord(frame.plot_top() + frame.plot_height() / 2) + "\" text-anchor=\"middle\">nothing recorded</text>\n";
}

// `line` chooses only the dash. An empty pattern leaves the attribute out, which draws a solid
// line.
std::string line_stroke(const std::string& colour, std::size_t line) {
  return "fill=\"none\" stroke=\"" + colour + "\" stroke-width=\"1.5\"" +
         (*dash_pattern(line) ? std::string(" stroke-dasharray=\"") + dash_pattern(line) + '"' : "");
}

// Escapes the text itself, so callers pass it plain; escaping it beforehand would show the
// entities to the reader.
std::string hover(const std::string& text) { return "<title>" + escape(text) + "</title>"; }

// Aims at about four steps of a round size. For 870 the raw step is 217.5 and the magnitude 100;
// 100 and 200 are too small, so the step is 250 and the ticks run from 0 to 1000. A maximum that
// is zero, negative or not finite is treated as a span of one unit, so the list always ends above
// zero.
std::vector<double> axis_ticks(double max_value, ValueKind kind) {
  const bool whole = kind != ValueKind::Percent;
  // From one hour on the steps are chosen in hours and turned back into seconds at the end. For
  // 36000 seconds the span is 10 and the raw step 2.5, which is not whole, so the step is 5 hours:
  // 0, 18000, 36000.
  const double unit = (kind == ValueKind::Duration || kind == ValueKind::Hours) && max_value >= 3600 ? 3600.0 : 1.0;
  double span = std::isfinite(max_value) && max_value > 0 ? max_value / unit : 1.0;
  const double raw = span / 4;
  const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
  // Stands when no factor fits, as for 3000: the raw step of 750 is above 5 * 100, so the step is
  // 1000.
  double step = 10 * magnitude;
  for (double factor : {1.0, 2.0, 2.5, 5.0}) {
    const double candidate = factor * magnitude;
    if (whole && candidate != std::floor(candidate)) continue;
    if (candidate >= raw) {
      step = candidate;
      break;
    }
  }
  if (whole && step < 1) step = 1;
  // A sliver above a tick (rounding in the sum) must not add a whole step.
  const double steps = std::max(1.0, std::ceil(span / step - 1e-9));
  std::vector<double> ticks;
  for (double i = 0; i <= steps; ++i) ticks.push_back(i * step * unit);
  return ticks;
}

}  // namespace html
