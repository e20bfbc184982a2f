// Share bars per category, horizontal bars per name, and the legend.
#include <algorithm>
#include <cstdio>

#include "export/html_chart_frame.h"
#include "export/html_palette.h"

namespace html {

namespace {

// A whole of zero gives "0.0 %" instead of a division by zero; 1 of 8 gives "12.5 %".
std::string percent_text(double part, double whole) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f %%", whole > 0 ? part * 100.0 / whole : 0.0);
  return text;
}

}  // namespace

// Each category is scaled by its own total, so every bar that has figures fills the plot height
// whatever its count. Only the hover titles tell a large year from a small one.
std::string share_bar_chart(const ChartLabels& labels, const std::vector<std::string>& categories,
                            const std::vector<Series>& parts, const std::string& unit) {
  ChartFrame frame;
  std::string out;
  open_chart(out, labels, frame);
  value_axis_upright(out, frame, {0, 25, 50, 75, 100}, ValueKind::Percent);
  // Tested after the frame and axis are written, so that an empty chart still shows its title and
  // scale, and before the slot width is divided by the number of categories.
  if (categories.empty()) {
    empty_note(out, frame);
    close_chart(out);
    return out;
  }
  const double slot_width = frame.plot_width() / static_cast<double>(categories.size());
  const double bar_width = std::max(slot_width * 0.7, 0.5);
  const std::size_t every = label_every(categories.size());
  // A white edge between shares: neighbouring shades of a ramp are close.
  for (std::size_t c = 0; c < categories.size(); ++c) {
    // Negative values count as zero here and in the drawing loop alike; both must do the same or
    // the shares would not add up to the full height.
    double total = 0;
    for (const Series& p : parts) total += std::max(0.0, value_at(p, c));
    const double left = frame.plot_left() + slot_width * static_cast<double>(c);
    const std::string x = coord(left + (slot_width - bar_width) / 2);
    out += "<g class=\"bar\">" + hover(categories[c] + ": " + format_value(total, ValueKind::Count) + ' ' + unit);
    // SVG's y grows downwards and a rect is placed by its top edge, so y starts at the bottom and
    // is moved up by the height before each share is drawn. Parts of 30 and 10 make a total of 40:
    // the first takes the lower 75 % of the plot, the second the 25 % above it.
    double y = frame.plot_bottom();
    for (const Series& p : parts) {
      const double v = std::max(0.0, value_at(p, c));
      if (v <= 0 || total <= 0) continue;
      const double height = frame.plot_height() * v / total;
      y -= height;
      out += "<rect x=\"" + x + "\" y=\"" + coord(y) + "\" width=\"" + coord(bar_width) + "\" height=\"" +
             coord(height) + "\" fill=\"" + p.colour + "\" stroke=\"#ffffff\" stroke-width=\"1\">" +
             hover(categories[c] + " \xe2\x80\x94 " + p.name + ": " + format_value(v, ValueKind::Count) + ' ' + unit +
                   " (" + percent_text(v, total) + ')') +
             "</rect>";
    }
    out += "</g>";
    // Only the axis text is thinned out when there are many categories; each bar still names its
    // category in its hover title.
    if (c % every == 0)
      out += "<text class=\"tick\" x=\"" + coord(left + slot_width / 2) + "\" y=\"" + coord(frame.plot_bottom() + 18) +
             "\" text-anchor=\"middle\">" + escape(categories[c]) + "</text>";
    out += '\n';
  }
  close_chart(out);
  return out;
}

std::string horizontal_bar_chart(const ChartLabels& labels, const std::vector<Bar>& bars, ValueKind kind) {
  constexpr double kRow = 22;
  ChartFrame frame;
  // Room for the longest label, about 7 units a character at the page's size.
  std::size_t longest = 0;
  for (const Bar& b : bars) longest = std::max(longest, b.label.size());
  // A longest label of 20 bytes gives 30 + 140 = 170 units. Up to 12 bytes the margin stays at
  // 120, and from 43 on it stays at 330. The length is in bytes, so a label with multi-byte
  // characters gets more room than it needs.
  frame.left = std::clamp(30.0 + 7.0 * static_cast<double>(longest), 120.0, 330.0);
  frame.right = 110;  // the value written after the longest bar
  // The chart grows by one row per bar, with at least one row so that the empty note has a place.
  // The frame must be final before open_chart, which writes its size into the svg element.
  frame.height = frame.top + kRow * static_cast<double>(std::max<std::size_t>(bars.size(), 1)) + frame.bottom;
  std::string out;
  open_chart(out, labels, frame);
  double largest = 0;
  for (const Bar& b : bars) largest = std::max(largest, b.value);
  const std::vector<double> ticks = axis_ticks(largest, kind);
  value_axis_lying(out, frame, ticks, kind);
  if (bars.empty()) {
    empty_note(out, frame);
    close_chart(out);
    return out;
  }
  // axis_ticks returns at least 0 and one step, so the last tick is above zero even when all
  // values are 0. The grid is scaled by the same tick, which keeps bars and grid lines in step.
  const double scale = frame.plot_width() / ticks.back();
  for (std::size_t i = 0; i < bars.size(); ++i) {
    const Bar& b = bars[i];
    const double top = frame.plot_top() + kRow * static_cast<double>(i);
    const double width = std::max(0.0, b.value) * scale;
    const std::string middle = coord(top + kRow / 2);
    out += "<text class=\"bar-label\" x=\"" + coord(frame.plot_left() - 6) + "\" y=\"" + middle +
           "\" dy=\"0.35em\" text-anchor=\"end\">" + escape(b.label) + "</text>";
    out += "<g class=\"bar\">" + hover(b.label + ": " + format_with_unit(b.value, kind)) + "<rect x=\"" +
           coord(frame.plot_left()) + "\" y=\"" + coord(top + 3) + "\" width=\"" + coord(width) + "\" height=\"" +
           coord(kRow - 6) + "\" fill=\"" + b.colour + "\"/></g>";
    out += "<text class=\"bar-value\" x=\"" + coord(frame.plot_left() + width + 4) + "\" y=\"" + middle +
           "\" dy=\"0.35em\">" + escape(format_value(b.value, kind)) + "</text>\n";
  }
  close_chart(out);
  return out;
}

std::string legend(const std::vector<Series>& series) {
  std::string out = "<ul class=\"legend\">";
  for (const Series& s : series)
    out += "<li><svg class=\"swatch\" width=\"12\" height=\"12\" viewBox=\"0 0 12 12\"><rect width=\"12\" height=\"12\" "
           "fill=\"" + s.colour + "\"/></svg>" + escape(s.name) + "</li>";
  return out + "</ul>\n";
}

// The position in `lines` chooses the dash, so the legend has to be given the same series in the
// same order as the chart it explains.
std::string line_legend(const std::vector<Series>& lines) {
  std::string out = "<ul class=\"legend\">";
  for (std::size_t i = 0; i < lines.size(); ++i)
    out += "<li><svg class=\"line-swatch\" width=\"28\" height=\"6\" viewBox=\"0 0 28 6\"><line x1=\"0\" y1=\"3\" "
           "x2=\"28\" y2=\"3\" " + line_stroke(lines[i].colour, i) + "/></svg>" + escape(lines[i].name) + "</li>";
  return out + "</ul>\n";
}

}  // namespace html
