// The log's date as the month rules read it: the month at the start of the
// date columns, the two-digit year in columns 6 and 7. Every place that
// needs a line's month or year reads it here.
#pragma once

#include <cstddef>

#include "stats/log_columns.h"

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
inline int full_year(int two_digit_year) {
  return two_digit_year >= 80 ? 1900 + two_digit_year : 2000 + two_digit_year;
}

// The four-digit year of the two year columns (a blank tens column reads as
// 0, as a "%2d" year shows it), or -1 when they hold no year.
inline int log_year(char tens, char ones) {
  const auto tens_digit = static_cast<unsigned char>(tens - '0');
  const auto ones_digit = static_cast<unsigned char>(ones - '0');
  if (ones_digit > 9 || (tens != ' ' && tens_digit > 9)) return -1;
  return full_year((tens == ' ' ? 0 : tens_digit) * 10 + ones_digit);
}

// read_month for dates that do not begin with two digits and a separator.
int read_month_unusual(const char* date_columns);
// The month number at the start of the date (columns 0 to 7 only, as "%d"
// reads it), or -1 when those columns begin with no number. Inline for the
// usual date, whose month is read for every line that may change it.
inline int read_month(const char* date_columns) {
  const auto tens = static_cast<unsigned char>(date_columns[0] - '0');
  const auto ones = static_cast<unsigned char>(date_columns[1] - '0');
  if (tens <= 9 && ones <= 9 && static_cast<unsigned char>(date_columns[2] - '0') > 9) return tens * 10 + ones;
  return read_month_unusual(date_columns);
}

// The month and year of a line whose columns 0 to 7 are its date.
inline LogMonth read_log_month(const char* date_columns) {
  constexpr int kTens = log_columns::kYearTens - log_columns::kDate;
  constexpr int kOnes = log_columns::kYearOnes - log_columns::kDate;
  return LogMonth{log_year(date_columns[kTens], date_columns[kOnes]), read_month(date_columns), date_columns[kOnes]};
}

// The month number (LogMonth::number) of a raw line's date, or -1 when it
// cannot be read: a line shorter than the date, a tab within it (expanded,
// it would leave no year in columns 6 and 7), no month 1 to 12 or no year.
int raw_line_month_number(const char* raw, std::size_t length);
