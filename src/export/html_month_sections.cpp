// The parts of the page over the months: the title with the totals, the
// charts per month, and the table of every month.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <utility>

#include "export/export_tables.h"
#include "export/html_chart.h"
#include "export/html_page.h"
#include "export/html_page_parts.h"
#include "export/html_palette.h"
#include "stats/stats.h"

namespace html {

namespace {

// One number per calendar month, so that neighbours differ by 1 across a new year: 1995-02 is 1995
// * 12 + 1 = 23941. key / 12 and key % 12 + 1 lead back to year and month.
int month_key(int year, int month) { return year * 12 + month - 1; }

// A month whose year the log gave unreadably (year 0) is in the table but
// on no time axis: it would stretch the axis back to the year 0.
bool dated(const MonthRow& m) { return m.totals.year > 0 && m.totals.month >= 1 && m.totals.month <= 12; }

// The first and the last dated month, as keys; nothing when none is dated.
std::optional<std::pair<int, int>> month_span(const RunSummary& summary) {
  std::optional<std::pair<int, int>> span;
  for (const MonthRow& m : summary.months) {
    if (!dated(m)) continue;
    const int key = month_key(m.totals.year, m.totals.month);
    // Takes minimum and maximum because the rows can be out of calendar order.
    span = span ? std::pair{std::min(span->first, key), std::max(span->second, key)} : std::pair{key, key};
  }
  return span;
}

// Sums per calendar month; a month finished twice (the log went back in
// time) is one slot holding both.
struct MonthSeries {
  MonthAxis axis;
  // Each has one value per slot of the axis, and all are empty when no month is dated.
  std::vector<double> upload_bytes, download_bytes, calls, connections, connect_seconds;
};

MonthSeries month_series(const RunSummary& summary) {
  MonthSeries out;
  const auto span = month_span(summary);
  // The axis then has no slots, which makes the charts write their note for an empty chart.
  if (!span) return out;
  const auto [first, last] = *span;
  // Both ends count: from 1994-11 to 1995-02 the keys differ by 3 and there are 4 slots.
  const std::size_t slots = static_cast<std::size_t>(last - first + 1);
  out.axis = {first / 12, first % 12 + 1, std::vector<bool>(slots, false)};
  for (auto* v : {&out.upload_bytes, &out.download_bytes, &out.calls, &out.connections, &out.connect_seconds})
    v->assign(slots, 0.0);
  for (const MonthRow& m : summary.months) {
    if (!dated(m)) continue;
    // Never negative, since first is the smallest key among the same dated rows.
    const std::size_t slot = static_cast<std::size_t>(month_key(m.totals.year, m.totals.month) - first);
    // Marked by a row, not by its figures, so a month of zeros is still drawn and only a real gap
    // breaks a line.
    out.axis.present[slot] = true;
    out.upload_bytes[slot] += static_cast<double>(m.totals.upload_bytes);
    out.download_bytes[slot] += static_cast<double>(m.totals.download_bytes);
    out.calls[slot] += m.totals.calls;
    out.connections[slot] += m.totals.connections;
    out.connect_seconds[slot] += static_cast<double>(m.totals.connect_seconds);
  }
  return out;
}

std::string total_item(const char* key, const std::string& value, const char* what, const std::string& extra = "") {
  return std::string("<li><b data-total=\"") + key + '"' + extra + ">" + escape(value) + "</b> " + what + "</li>";
}

std::string count_text(std::int64_t v) { return format_value(static_cast<double>(v), ValueKind::Count); }

}  // namespace

std::string month_and_year(int year, int month) {
  static const char* const names[] = {"January", "February", "March",     "April",   "May",      "June",
                                      "July",    "August",   "September", "October", "November", "December"};
  // Keeps the lookup in names within its twelve entries; any other month gives the year alone.
  if (month < 1 || month > 12) return std::to_string(year);
  return std::string(names[month - 1]) + ' ' + std::to_string(year);
}

std::string title_section(const RunSummary& summary, const PageInfo& info) {
  std::string out = "<header id=\"title\">\n<h1>" + escape(info.log_name) + "</h1>\n";
  if (summary.months.empty()) return out + "<p class=\"period\">No month was finished.</p>\n</header>\n";
  const auto span = month_span(summary);
  std::string period = "Months without a readable year";
  if (span) {
    auto [first, last] = *span;
    if (info.last_year > 0 && info.last_month >= 1) last = std::max(last, month_key(info.last_year, info.last_month));
    period = month_and_year(first / 12, first % 12 + 1);
    if (last != first) period += " to " + month_and_year(last / 12, last % 12 + 1);
  }
  if (info.last_month >= 1) period += ", accumulated in one report";
  out += "<p class=\"period\">" + escape(period) + "</p>\n";

  std::int64_t calls = 0, connections = 0, seconds = 0, transfers = 0, bytes = 0, aborts = 0;
  for (const MonthRow& m : summary.months) {
    calls += m.totals.calls;
    connections += m.totals.connections;
    seconds = add_sat(seconds, m.totals.connect_seconds);
    transfers += m.totals.transfers;
    bytes = add_sat(bytes, add_sat(m.totals.upload_bytes, m.totals.download_bytes));
    aborts += m.totals.aborts;
  }
  const auto count = count_text;
  out += "<ul class=\"totals\">";
  out += total_item("months", count(static_cast<std::int64_t>(summary.months.size())),
                    summary.months.size() == 1 ? "month" : "months");
  out += total_item("calls", count(calls), "calls");
  out += total_item("connections", count(connections), "connections");
  // Hours read at a glance; the exact time is in the hover title.
  out += total_item("connect-time", format_with_unit(static_cast<double>(seconds), ValueKind::Hours), "connect time",
                    " data-seconds=\"" + std::to_string(seconds) + "\" title=\"" +
                        escape(format_value(static_cast<double>(seconds), ValueKind::Duration)) + '"');
  out += total_item("transfers", count(transfers), "transfers");
  out += total_item("bytes", count(bytes), "bytes");
  out += total_item("aborts", count(aborts), "aborts");
  return out + "</ul>\n</header>\n";
}

std::string month_charts_section(const RunSummary& summary) {
  const MonthSeries s = month_series(summary);
  std::string out = section_start("per-month", "Month by month");
  out += month_bar_chart({"bytes", "Bytes transferred per month", "month", "bytes"}, s.axis,
                         {{"Uploaded", kCategoryColours[1], s.upload_bytes},
                          {"Downloaded", kCategoryColours[0], s.download_bytes}},
                         ValueKind::Bytes);
  // legend reads only name and colour, so the values stay empty. Both have to match the series
  // given to the chart above.
  out += legend({{"Uploaded", kCategoryColours[1], {}}, {"Downloaded", kCategoryColours[0], {}}});
  out += month_line_chart({"calls", "Calls and connections per month", "month", "count"}, s.axis,
                          {{"Calls", kCategoryColours[0], s.calls}, {"Connections", kCategoryColours[5], s.connections}},
                          ValueKind::Count);
  // Holds because Connections is the second line and dash_pattern gives that one "7 4"; a change
  // of order has to be made here too.
  out += legend({{"Calls", kCategoryColours[0], {}}, {"Connections (dashed)", kCategoryColours[5], {}}});
  // The values are seconds; ValueKind::Duration makes axis_ticks choose whole hours once the
  // largest reaches 3600.
  out += month_bar_chart({"connect-time", "Connect time per month", "month", "hours"}, s.axis,
                         {{"Connect time", kCategoryColours[2], s.connect_seconds}}, ValueKind::Duration);
  return out + section_end();
}

std::string year_table_section(const RunSummary& summary) {
  std::string out = section_start("years", "Year by year");
  out += "<div class=\"wide\"><table class=\"years\">\n<thead><tr>" + text_heading("Year");
  for (const char* column : {"Months", "Calls", "Connections", "Hours", "Transfers", "Bytes", "Aborts"})
    out += number_heading(column);
  out += "</tr></thead>\n<tbody>\n";
  for (const auto& [year, y] : summary.years) {
    const std::string seconds = std::to_string(y.connect_seconds);
    out += "<tr><td><a href=\"#months-" + std::to_string(year) + "\">" + std::to_string(year) + "</a></td>" +
           number_cell(static_cast<double>(y.months), ValueKind::Count) +
           number_cell(static_cast<double>(y.calls), ValueKind::Count) +
           number_cell(static_cast<double>(y.connections), ValueKind::Count) + "<td class=\"n\" data-seconds=\"" +
           seconds + "\" title=\"" + escape(format_value(static_cast<double>(y.connect_seconds), ValueKind::Duration)) +
           "\">" + escape(format_value(static_cast<double>(y.connect_seconds), ValueKind::Hours)) + "</td>" +
           number_cell(static_cast<double>(y.transfers), ValueKind::Count) +
           number_cell(static_cast<double>(y.bytes), ValueKind::Bytes) +
           number_cell(static_cast<double>(y.aborts), ValueKind::Count) + "</tr>\n";
  }
  if (summary.years.empty()) out += "<tr><td colspan=\"8\">none</td></tr>\n";
  return out + "</tbody>\n</table></div>\n" + section_end();
}

namespace {

// A soft hyphen in each long word of a heading: the narrow columns of small
// counts must not be as wide as their names, or the table outgrows 1280 px.
std::string breakable_heading(std::string column) {
  static const std::pair<const char*, const char*> words[] = {
      {"services", "ser" "\xc2\xad" "vices"},       {"numbers", "num" "\xc2\xad" "bers"},
      {"connections", "con" "\xc2\xad" "nec" "\xc2\xad" "tions"}, {"transfers", "trans" "\xc2\xad" "fers"},
      {"uploads", "up" "\xc2\xad" "loads"},         {"downloads", "down" "\xc2\xad" "loads"},
      {"accessories", "acces" "\xc2\xad" "sories"},  {"efficiency", "effi" "\xc2\xad" "ciency"}};
  std::replace(column.begin(), column.end(), '_', ' ');
  for (const auto& [word, broken] : words)
    if (const std::size_t at = column.find(word); at != std::string::npos) column.replace(at, std::strlen(word), broken);
  return column;
}

// The page's month table leaves out what months.csv says about the month
// itself (whole, capped, what the report could hold): the figures only.
bool on_page(const char* column) {
  for (const char* left_out : {"complete", "capped", "report_transfers", "report_aborts", "report_accessories"})
    if (std::strcmp(column, left_out) == 0) return false;
  return true;
}

std::string month_table_head() {
  std::string out = "<div class=\"wide\"><table class=\"months\">\n<thead><tr>" + text_heading("month");
  for (const char* column : export_table(TableId::Months).columns)
    if (on_page(column)) out += number_heading(breakable_heading(column));
  return out + "</tr></thead>\n<tbody>\n";
}

// The month's cells, in the columns of months.csv that are on the page.
class MonthCells : public FieldWriter {
 public:
  explicit MonthCells(std::string& out) : out_(out) {}
  void integer(std::int64_t value) override {
    if (next()) out_ += number_cell(static_cast<double>(value), ValueKind::Count);
  }
  void tenths(double value) override {
    if (next()) out_ += number_cell(value, ValueKind::Percent);
  }
  void text(std::string_view) override { blank(); }
  void log_text(std::string_view) override { blank(); }
  void boolean(bool) override { blank(); }
  void none() override { blank(); }

 private:
  bool next() {
    const std::vector<const char*>& columns = export_table(TableId::Months).columns;
    return column_ < columns.size() && on_page(columns[column_++]);
  }
  void blank() {
    if (next()) out_ += "<td class=\"n\"></td>";
  }
  std::string& out_;
  std::size_t column_ = 0;
};

}  // namespace

// The columns of months.csv, named and filled where the CSV's are, so the
// table and the export cannot drift apart. One folded table per year (per
// run of months of one year, should the log go back in time), so that no
// table is longer than a year; the month links to its report.
std::string month_table_section(const RunSummary& summary) {
  std::string out = section_start("months", "Every month");
  std::vector<int> opened;  // the years that have an anchor already
  for (std::size_t i = 0; i < summary.months.size(); ++i) {
    const MonthRow& m = summary.months[i];
    const int year = m.totals.year;
    if (i == 0 || summary.months[i - 1].totals.year != year) {
      std::size_t count = 1;
      while (i + count < summary.months.size() && summary.months[i + count].totals.year == year) ++count;
      std::string id;
      if (std::find(opened.begin(), opened.end(), year) == opened.end()) {
        opened.push_back(year);
        id = " id=\"months-" + std::to_string(year) + '"';
      }
      out += "<details class=\"year-months\"" + id + "><summary>" +
             escape((year > 0 ? std::to_string(year) : std::string("No readable year")) + ": " + count_text(
                 static_cast<std::int64_t>(count)) + (count == 1 ? " month" : " months")) +
             "</summary>\n" + month_table_head();
    }
    char month[16];
    std::snprintf(month, sizeof month, "%04d-%02d", m.totals.year, m.totals.month);
    out += "<tr><th scope=\"row\"><a href=\"" + escape(url_path(m.report)) + "\" title=\"" + escape(m.report) + "\">" +
           month + "</a></th>";
    MonthCells cells(out);
    month_fields(cells, m.totals);
    out += "</tr>\n";
    if (i + 1 == summary.months.size() || summary.months[i + 1].totals.year != year)
      out += "</tbody>\n</table></div>\n</details>\n";
  }
  return out + section_end();
}

}  // namespace html
