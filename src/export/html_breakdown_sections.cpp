// The parts of the page over the whole log: connect rates per year,
// protocols, services, aborts and accessories.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "export/html_chart.h"
#include "export/html_page.h"
#include "export/html_page_parts.h"
#include "export/html_palette.h"

namespace html {

namespace {

constexpr std::size_t kTopServices = 15;

// The map hands out its entries in name order and the sort is stable, so equal keys stay sorted by
// name and the page comes out the same on each run. Callers spell out Value because it cannot be
// deduced from a lambda passed for the function pointer.
template <typename Value>
std::vector<std::pair<std::string, Value>> largest_first(const std::map<std::string, Value>& sums,
                                                         std::int64_t (*key)(const Value&)) {
  std::vector<std::pair<std::string, Value>> out(sums.begin(), sums.end());
  std::stable_sort(out.begin(), out.end(), [key](const auto& a, const auto& b) { return key(a.second) > key(b.second); });
  return out;
}

// The share is a fraction, not a percentage: 0.25 draws 30 of the 120 units. Values outside 0 to 1
// are cut to that range, so the bar cannot leave its box.
std::string inline_bar(double share, const char* colour, const std::string& text) {
  constexpr double kWidth = 120;
  const double width = std::clamp(share, 0.0, 1.0) * kWidth;
  return "<svg class=\"inline-bar\" width=\"" + coord(kWidth) + "\" height=\"10\" viewBox=\"0 0 " + coord(kWidth) +
         " 10\"><rect width=\"" + coord(width) + "\" height=\"10\" fill=\"" + colour + "\">" + "<title>" +
         escape(text) + "</title></rect></svg>";
}

}  // namespace

// Turns the sums, which are kept per year, into one series per rate, as the chart wants them. Each
// year adds one value to every series, so value c of a series belongs to years[c].
std::string rate_section(const RunSummary& summary) {
  std::string out = section_start("rates", "Connections by modem rate");
  std::vector<std::string> years;
  std::vector<Series> parts(kRates);
  for (std::size_t r = 0; r < kRates; ++r) {
    parts[r].name = std::to_string(summary.rates[r]);
    parts[r].colour = kRampColours[r];
  }
  for (const auto& [year, sums] : summary.years) {
    years.push_back(std::to_string(year));
    for (std::size_t r = 0; r < kRates; ++r) parts[r].values.push_back(static_cast<double>(sums.connections_by_rate[r]));
  }
  out += share_bar_chart({"rates", "Share of connections by connect rate, per year", "year", "% of connections"}, years,
                         parts, "connections");
  // Added only after the chart is drawn, so the hover titles carry the bare rate while the legend
  // shows it with its unit.
  for (Series& p : parts) p.name += " bit/s";
  out += legend(parts);
  return out + section_end();
}

std::string protocol_section(const RunSummary& summary) {
  std::string out = section_start("protocols", "Protocols");
  // This one order serves the bars, the line colours and the table rows. The names must come from
  // the same summary, since at() below throws for a protocol the map does not have.
  const std::vector<std::string> names = protocols_by_bytes(summary);
  std::vector<Bar> bytes, efficiency;
  for (const std::string& name : names) {
    const ProtocolSums& p = summary.protocols.at(name);
    bytes.push_back({name, static_cast<double>(p.bytes), kCategoryColours[0]});
    efficiency.push_back({name, average_efficiency(p), kCategoryColours[2]});
  }
  out += horizontal_bar_chart({"protocol-bytes", "Bytes per protocol, whole log", "bytes", "protocol"}, bytes,
                              ValueKind::Bytes);
  out += horizontal_bar_chart({"protocol-efficiency", "Average efficiency per protocol, whole log", "efficiency (%)",
                               "protocol"},
                              efficiency, ValueKind::Percent);

  // Average CPS per protocol and year: as a table, a protocol a row, and
  // as lines for the protocols that carried the most bytes (more lines than
  // there are distinct colours would be a tangle).
  std::vector<std::string> years;
  for (const auto& entry : summary.years) years.push_back(std::to_string(entry.first));
  std::vector<Series> lines;
  for (std::size_t i = 0; i < names.size(); ++i) {
    Series line{names[i], category_colour(i), {}};
    for (const auto& entry : summary.years) {
      // A protocol that is missing in a year, or has no transfers in it, gets no value rather than
      // 0: the line then breaks at that year instead of dropping to the axis. Each year adds
      // exactly one value either way, which keeps the values aligned with `years`.
      const auto p = entry.second.protocols.find(names[i]);
      line.values.push_back(p == entry.second.protocols.end() || p->second.transfers == 0
                                ? kNoValue
                                : static_cast<double>(cps_of(p->second)));
    }
    lines.push_back(std::move(line));
  }
  // Takes the first lines only, one per colour at most, and so relies on `names` being sorted with
  // the most bytes first. These are copies; `lines` stays whole because the table below shows all
  // protocols.
  std::vector<Series> drawn(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(
                                                             std::min(lines.size(), kCategoryColours.size())));
  // The title mentions a selection only when some protocols were left out.
  const std::string title = lines.size() > drawn.size()
                                ? "Average CPS per year, the " + std::to_string(drawn.size()) + " protocols with the most bytes"
                                : std::string("Average CPS per protocol and year");
  // Chart and legend both get `drawn`, so each line has the same index, and with it the same dash,
  // in both.
  out += category_line_chart({"protocol-cps", title, "year", "CPS"}, years, drawn, ValueKind::Cps);
  out += line_legend(drawn);

  out += "<div class=\"wide\"><table class=\"protocol-cps\">\n<caption>Average CPS per protocol and year</caption>\n"
         "<thead><tr>" + text_heading("Protocol");
  for (const std::string& year : years) out += number_heading(year);
  out += "</tr></thead>\n<tbody>\n";
  for (const Series& line : lines) {
    out += "<tr>" + text_cell(line.name);
    // A missing value still writes a cell, an empty one, or the later years of the row would slide
    // under the wrong headings.
    for (double cps : line.values)
      out += std::isnan(cps) ? std::string("<td class=\"n\"></td>") : number_cell(cps, ValueKind::Cps);
    out += "</tr>\n";
  }
  return out + "</tbody>\n</table></div>\n" + section_end();
}

std::string service_section(const RunSummary& summary) {
  std::string out = section_start("services", "Services");
  const auto ranked = largest_first<ServiceSums>(summary.services, [](const ServiceSums& s) { return s.connect_seconds; });
  // The caption gives this count, so with fewer than 15 services it states how many rows there
  // are.
  const std::size_t shown = std::min(ranked.size(), kTopServices);
  // The first entry has the largest connect time, so the other bars are fractions of it: half its
  // time draws half the width. With no services ranked[0] does not exist, and when all times are 0
  // the division below is skipped and the bars stay empty.
  const double longest = shown ? static_cast<double>(ranked[0].second.connect_seconds) : 0.0;
  out += "<div class=\"wide\"><table class=\"services\">\n<caption>The " + std::to_string(shown) +
         " services with the longest connect time</caption>\n<thead><tr>" + text_heading("Service") +
         text_heading("Connect time") + number_heading("Connections") + number_heading("Transfers") +
         number_heading("Bytes") + "</tr></thead>\n<tbody>\n";
  for (std::size_t i = 0; i < shown; ++i) {
    const auto& [name, s] = ranked[i];
    const std::string time = format_value(static_cast<double>(s.connect_seconds), ValueKind::Duration);
    // The report leaves the time service's connect time blank.
    out += "<tr>" + text_cell(name) + "<td class=\"n\">" + (s.time_service ? std::string("not counted") : escape(time)) +
           inline_bar(longest > 0 ? static_cast<double>(s.connect_seconds) / longest : 0.0, kCategoryColours[2],
                      name + ": " + time) +
           "</td>" + number_cell(static_cast<double>(s.connections), ValueKind::Count) +
           number_cell(static_cast<double>(s.transfers), ValueKind::Count) +
           number_cell(static_cast<double>(s.bytes), ValueKind::Bytes) + "</tr>\n";
  }
  return out + "</tbody>\n</table></div>\n" + section_end();
}

std::string abort_section(const RunSummary& summary) {
  std::string out = section_start("aborts", "Aborts and accessories");
  std::vector<Bar> bars;
  // Takes a reference to match the key type of largest_first, and serves both the abort reasons
  // and the accessories, as both maps hold plain counts.
  const auto count = [](const std::int64_t& n) { return n; };
  // Without aborts the list stays empty and the chart shows its own note in place of bars.
  for (const auto& [reason, n] : largest_first<std::int64_t>(summary.aborts_by_reason, count))
    bars.push_back({reason, static_cast<double>(n), kCategoryColours[5]});
  out += horizontal_bar_chart({"aborts", "Transfer aborts by reason", "aborts", "reason"}, bars, ValueKind::Count);
  out += "<div class=\"wide\"><table class=\"accessories\">\n<caption>Accessories used</caption>\n<thead><tr>" + text_heading("Accessory") +
         number_heading("Uses") + "</tr></thead>\n<tbody>\n";
  for (const auto& [name, n] : largest_first<std::int64_t>(summary.accessories, count))
    out += "<tr>" + text_cell(name) + number_cell(static_cast<double>(n), ValueKind::Count) + "</tr>\n";
  // One cell across both columns keeps the table from ending after its headings.
  if (summary.accessories.empty()) out += "<tr><td colspan=\"2\">none</td></tr>\n";
  return out + "</tbody>\n</table></div>\n" + section_end();
}

}  // namespace html
