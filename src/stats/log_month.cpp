#include "stats/log_month.h"

#include "stats/log_columns.h"

namespace {

// Read from the start of the date, which the callers hand in.
constexpr int kDateColumns = log_columns::kDateChars;
constexpr int kYearTensCol = log_columns::kYearTens - log_columns::kDate;
constexpr int kYearOnesCol = log_columns::kYearOnes - log_columns::kDate;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

int full_year(int two_digit_year) { return two_digit_year >= 80 ? 1900 + two_digit_year : 2000 + two_digit_year; }

int log_year(char tens, char ones) {
  if (!is_digit(ones) || (tens != ' ' && !is_digit(tens))) return -1;
  return full_year((tens == ' ' ? 0 : tens - '0') * 10 + (ones - '0'));
}

int read_month(const char* date) {
  // Most dates begin with two digits and a separator.
  if (is_digit(date[0]) && is_digit(date[1]) && !is_digit(date[2])) return (date[0] - '0') * 10 + (date[1] - '0');
  int i = 0;
  while (i < kDateColumns && (date[i] == ' ' || (date[i] >= '\t' && date[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < kDateColumns && (date[i] == '+' || date[i] == '-')) negative = date[i++] == '-';
  if (i >= kDateColumns || date[i] < '0' || date[i] > '9') return -1;
  int value = 0;
  for (; i < kDateColumns && date[i] >= '0' && date[i] <= '9'; ++i) value = value * 10 + (date[i] - '0');
  return negative ? -value : value;
}

LogMonth read_log_month(const char* date) {
  return LogMonth{log_year(date[kYearTensCol], date[kYearOnesCol]), read_month(date), date[kYearOnesCol]};
}

int raw_line_month_number(const char* raw, std::size_t length) {
  if (length < kDateColumns) return -1;
  for (int i = 0; i < kDateColumns; ++i)
    if (raw[i] == '\t') return -1;
  const LogMonth date = read_log_month(raw);
  if (!date.known() || date.year < 0) return -1;
  return date.number();
}
