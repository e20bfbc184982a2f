// The log's date as the month rules read it: the month at the start of the
// date columns, the two-digit year in columns 6 and 7. Every place that
// needs a line's month or year reads it here.
#pragma once

#include <cstddef>

struct LogMonth {
  int year = -1;   // four digits; -1 when the year columns hold no year
  int month = 0;   // as read (1 to 12 for a month the rules take); 0 none yet
  // The year's ones column as the log has it: the last character of the
  // report's name ("STATS.039"), whatever the column holds.
  char year_ones = '\0';

  bool known() const { return month >= 1 && month <= 12; }
  // Months counted from year 0 (year * 12 + month - 1), for ranges.
  int number() const { return year * 12 + month - 1; }
  bool operator==(const LogMonth&) const = default;
};

// The four-digit year of a two-digit one: 80-99 are 1980-1999, 00-79 2000-2079.
int full_year(int two_digit_year);

// The four-digit year of the two year columns (a blank tens column reads as
// 0, as a "%2d" year shows it), or -1 when they hold no year.
int log_year(char tens, char ones);

// The month number at the start of the date (columns 0 to 7 only, as "%d"
// reads it), or -1 when those columns begin with no number.
int read_month(const char* date_columns);

// The month and year of a line whose columns 0 to 7 are its date.
LogMonth read_log_month(const char* date_columns);

// The month number (LogMonth::number) of a raw line's date, or -1 when it
// cannot be read: a line shorter than the date, a tab within it (expanded,
// it would leave no year in columns 6 and 7), no month 1 to 12 or no year.
int raw_line_month_number(const char* raw, std::size_t length);
