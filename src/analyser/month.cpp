#include "analyser/month.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "analyser/error_report.h"
#include "analyser/month_range.h"
#include "analyser/report_folder.h"
#include "analyser/tallex.h"
#include "report/report.h"

namespace {

constexpr int kDateColumns = 8;

void set_month(Tallex& t, int month, const char* year) {
  t.driver.current_month = static_cast<std::int16_t>(month);
  t.driver.year_digits[0] = year[0];
  t.driver.year_digits[1] = year[1];
  t.driver.year_digits[2] = '\0';
  t.viewer.current_month = t.driver.current_month;
}

// "Processing Input For " and a month's name, for months 1 to 12.
struct MonthTitle {
  char text[40];
  std::size_t length;
};

std::array<MonthTitle, 13> make_titles() {
  static constexpr char kPrefix[] = "Processing Input For ";
  constexpr std::size_t kPrefixLength = sizeof kPrefix - 1;
  std::array<MonthTitle, 13> titles{};
  for (int month = 1; month <= 12; ++month) {
    MonthTitle& title = titles[static_cast<std::size_t>(month)];
    std::memcpy(title.text, kPrefix, kPrefixLength);
    const std::size_t n = std::min(std::strlen(MonthNames[month]), sizeof title.text - 1 - kPrefixLength);
    std::memcpy(title.text + kPrefixLength, MonthNames[month], n);
    title.length = kPrefixLength + n;
    title.text[title.length] = '\0';
  }
  return titles;
}

void write_title(Tallex& t, std::int16_t attr) {
  const int month = t.driver.current_month;
  if (month < 1 || month > 12) return;
  // Asked for at every connect line; written when the month or its
  // attribute changed, a window came or went (it may have covered it), or a
  // counter cell of the last protocol slot, whose row is the title's, was
  // written (its figures may have covered it). That slot's name ends before
  // the title's column, and the viewer's month line there comes after a box.
  TitleShown& shown = t.driver.title_shown;
  const TitleShown now{t.driver.current_month, attr, t.win.stack_changes, t.stats.counter_cells.title_row_writes};
  static_assert(ProtocolRows[kProtocolSlots - 1] == kTitleCell.row);
  static_assert(kProtocolNameCol + kProtocolNameWidth <= kTitleCell.col);
  if (shown.month == now.month && shown.attr == now.attr && shown.stack_changes == now.stack_changes &&
      shown.title_row_writes == now.title_row_writes)
    return;
  shown = now;
  static const std::array<MonthTitle, 13> titles = make_titles();
  const MonthTitle& title = titles[static_cast<std::size_t>(month)];
  apply_held_row(t.stats, kTitleCell.row);  // the title covers part of the last protocol's cells
  t.stats.show(std::string_view(title.text, title.length), attr, kTitleCell.row, kTitleCell.col);
}

}  // namespace

int read_month(const char* date) {
  int i = 0;
  while (i < kDateColumns && (date[i] == ' ' || (date[i] >= '\t' && date[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < kDateColumns && (date[i] == '+' || date[i] == '-')) negative = date[i++] == '-';
  if (i >= kDateColumns || date[i] < '0' || date[i] > '9') return -1;
  int value = 0;
  for (; i < kDateColumns && date[i] >= '0' && date[i] <= '9'; ++i) value = value * 10 + (date[i] - '0');
  return negative ? -value : value;
}

void finish_report(Tallex& t) {
  DriverState& d = t.driver;
  if (!d.report.stream()) return;
  errno = 0;
  bool ok = report_write(t.stats, d.report.stream());
  int error = errno;
  export_month(t);
  t.stats.report_file = nullptr;
  if (!ok) {
    d.report.discard();
  } else if (!d.report.commit()) {
    ok = false;
    error = errno;
  }
  if (ok) {
    // What the name holds now is this run's: a later month of that name adds to it.
    d.written_reports.insert(d.report_path);
    return;
  }
  // Told, and the run goes on; the name keeps what it had.
  if (error == 0) error = EIO;
  report_failure(t, " Cannot Write Report [" + path_for_box(d.report_path) + "] ",
                 "cannot write report " + d.report_path + ": " + std::strerror(error), BoxIn::TerminalOnly);
}

namespace {

[[noreturn]] void refuse_report(Tallex& t, const char* box_start, const std::string& line) {
  DriverState& d = t.driver;
  report_failure(t, std::string(box_start) + " [" + path_for_box(d.report_path) + "] ", line);
  d.input.reset();
  driver_exit(t);
}

}  // namespace

void open_report_file(Tallex& t) {
  DriverState& d = t.driver;
  char name[16];
  std::snprintf(name, sizeof name, "STATS.%02d%c", d.current_month, d.year_digits[1]);
  d.report_path = report_path_of(t, name);
  // The name itself is compared: a link there is replaced, not written through.
  if (d.is_input(console::file_id(d.report_path, false)))
    refuse_report(t, " Output Path Is The Input File", "will not write report " + d.report_path + " over the input file");
  const std::string directory = console::directory_of(d.report_path);
  if (d.swept_directories.insert(directory).second) console::remove_stale_temporaries(directory);
  // A report this run has written already (dates going back) is added to;
  // one left by an earlier run is replaced.
  const bool ours = d.written_reports.count(d.report_path) != 0;
  label_export_month(t);
  if (d.report.open(d.report_path, ours)) {
    t.stats.report_file = d.report.stream();
    return;
  }
  const int error = errno;
  refuse_report(t, " Cannot Open Output Path", "cannot open report " + d.report_path + ": " + std::strerror(error));
}

MenuResult month_rollover(Tallex& t) {
  DriverState& d = t.driver;
  const LogLine& line = t.classifier.line;
  const bool mono = t.win.display_kind == kDisplayMono;
  const std::int16_t title_attr = mono ? 0x87 : 0x8E;
  const std::int16_t notice_attr = mono ? 7 : 14;
  const int month = read_month(line.text);
  const char year[2] = {line.text[6], line.text[7]};

  // A date without a month 1 to 12 stays in the month in hand.
  if (month < 1 || month > 12 || (month == d.current_month && !starts_another_year(t, year))) {
    write_title(t, title_attr);
    return MenuResult::Continue;
  }
  if (d.current_month == 0) {
    set_month(t, month, year);
    write_title(t, title_attr);
    open_report_file(t);
    return MenuResult::Continue;
  }
  MenuResult result = MenuResult::Continue;
  const bool accumulate = t.stats.opts.accumulate != 0;
  if (!accumulate) {
    const WindowHandle notice = msg_notice(t.win, " ESC to Continue ", notice_attr);
    result = main_menu(t.viewer);
    win_close(t.win, notice, notice_attr);
    finish_report(t);
  }
  set_month(t, month, year);
  if (result == MenuResult::Continue && !accumulate) {
    store_reset(t.stats);
    open_report_file(t);
  }
  write_title(t, title_attr);
  return result;
}
