/*
 * Turns "YYYY-MM" texts into single month numbers and back, so that a log line's month is held
 * against the range as one integer.
 */
#include "analyser/month_range.h"

#include <cstdio>

#include "analyser/tallex.h"
#include "stats/log_month.h"

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::string year_month_text(int month_number) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d", month_number / 12, month_number % 12 + 1);
  return text;
}

}  // namespace

bool parse_year_month(const std::string& text, int& month_number) {
  if (text.size() != 7 || text[4] != '-') return false;
  for (const std::size_t i : {0u, 1u, 2u, 3u, 5u, 6u})
    if (!is_digit(text[i])) return false;
  // The digit check above keeps std::stoi from throwing here.
  const int year = std::stoi(text.substr(0, 4));
  const int month = std::stoi(text.substr(5, 2));
  if (month < 1 || month > 12) return false;
  // 1990-03 gives 1990 * 12 + 2 = 23882; year_month_text undoes it: 23882 / 12 = 1990, 23882 % 12
  // + 1 = 3.
  month_number = year * 12 + month - 1;
  return true;
}

bool passed_over_by_range(Tallex& t) {
  const MonthRange& range = t.archive.range;
  if (!range.limited()) return false;
  const int month = raw_line_month_number(t.driver.raw.text, t.driver.raw.length);
  // A line with a negative month number is left to be classified, whatever the range.
  if (month < 0 || range.holds(month)) return false;
  t.driver.lines_outside_range = true;
  // As for any line: the clock goes on.
  if (!kbd_key_waiting(t.win)) clock_tick(t.win);
  return true;
}

std::string range_text(const MonthRange& range) {
  std::string text;
  if (range.first != INT_MIN) text += "from " + year_month_text(range.first);
  // With no first month the text is still empty here, which picks "up to ".
  if (range.last != INT_MAX) text += (text.empty() ? "up to " : " to ") + year_month_text(range.last);
  return text;
}
