#include "analyser/tallex.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "analyser/error_report.h"
#include "analyser/month_sinks.h"
#include "analyser/report_folder.h"
#include "analyser/tallex.h"
#include "console/staged_file.h"
#include "stats/log_month.h"

namespace {

void set_month(Tallex& t, const LogMonth& month) {
  t.driver.month = month;
  t.viewer.current_month = static_cast<std::int16_t>(month.month);
}

// Whether `next` is in another year than the month in hand's, and the run
// keeps years apart (--by-year or an output labelled by year): the same
// month of another year is then another month.
bool starts_another_year(const Tallex& t, const LogMonth& next) {
  return (t.archive.by_year || t.sinks.keeps_years_apart()) && next.year != t.driver.month.year;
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

[[gnu::noinline]] void rewrite_title(Tallex& t, const TitleShown& now) {
  t.driver.title_shown = now;
  static const std::array<MonthTitle, 13> titles = make_titles();
  const MonthTitle& title = titles[static_cast<std::size_t>(now.month)];
  show_title(t.stats, std::string_view(title.text, title.length), now.attr);
}

// Asked for at every connect line; written when the month or its attribute
// changed, a window came or went (it may have covered it), or a counter cell
// of the last protocol slot, whose row is the title's, was written (its
// figures may have covered it). That slot's name ends before the title's
// column, and the viewer's month line there comes after a box. The test is
// inline: the title mostly stands.
inline void write_title(Tallex& t, std::int16_t attr) {
  const int month = t.driver.month.month;
  if (month < 1 || month > 12) return;
  const TitleShown& shown = t.driver.title_shown;
  const TitleShown now{static_cast<std::int16_t>(month), attr, t.win.stack_changes, t.stats.counter_cells.title_row_writes};
  static_assert(ProtocolRows[kProtocolSlots - 1] == kTitleCell.row);
  static_assert(kProtocolNameCol + kProtocolNameWidth <= kTitleCell.col);
  if (shown.month == now.month && shown.attr == now.attr && shown.stack_changes == now.stack_changes &&
      shown.title_row_writes == now.title_row_writes)
    return;
  rewrite_title(t, now);
}

}  // namespace

namespace {

// The month in hand starts its figures: its report path is chosen, and the
// sinks open what the month needs. A refusal ends the run.
void start_month(Tallex& t) {
  DriverState& d = t.driver;
  d.report_path = report_path_of(t.stats.opts.output_dir, t.archive.by_year, d.month);
  // The name itself is compared: a link there is replaced, not written through.
  const bool over_input = d.is_input(console::file_id(d.report_path, false));
  if (over_input)
    report_failure(t, " Output Path Is The Input File [" + path_for_box(d.report_path) + "] ",
                   "will not write report " + d.report_path + " over the input file");
  const ResolvedOutput* held = over_input ? nullptr : output_at(d.outputs, d.report_path);
  if (held)
    report_failure(t, " Output Path Is Another Output [" + path_for_box(d.report_path) + "] ",
                   "will not write report " + d.report_path + " over " + held->shown);
  if (over_input || held || !begin_month(t)) {
    d.close_input();
    throw RunStops{};
  }
}

}  // namespace

MenuResult month_rollover(Tallex& t) {
  DriverState& d = t.driver;
  const LogLine& line = t.classifier.line;
  const bool mono = t.win.display_kind == kDisplayMono;
  const std::int16_t title_attr = mono ? 0x87 : 0x8E;
  const std::int16_t notice_attr = mono ? 7 : 14;
  const LogMonth next = read_log_month(line.text);

  // A date without a month 1 to 12 stays in the month in hand.
  if (!next.known() || (next.month == d.month.month && !starts_another_year(t, next))) {
    write_title(t, title_attr);
    return MenuResult::Continue;
  }
  if (!d.month.known()) {
    set_month(t, next);
    write_title(t, title_attr);
    start_month(t);
    return MenuResult::Continue;
  }
  MenuResult result = MenuResult::Continue;
  const bool accumulate = t.stats.opts.accumulate != 0;
  if (!accumulate) {
    const WindowHandle notice = msg_notice(t.win, " ESC to Continue ", notice_attr);
    result = main_menu(t.viewer);
    win_close(t.win, notice, notice_attr);
    finish_month(t);
    // The reader of an output went away: the run stops here.
    if (reader_gone(t)) result = MenuResult::Terminate;
  } else {
    pass_month(t, next);
  }
  set_month(t, next);
  if (result == MenuResult::Continue && !accumulate) {
    store_reset(t.stats);
    start_month(t);
  }
  write_title(t, title_attr);
  return result;
}
