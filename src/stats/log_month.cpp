/*
 * Reads the month from dates of a less usual shape, such as one with a leading blank or sign, and
 * turns a raw line's date into a single month count.
 */
#include "stats/log_month.h"

#include "stats/log_columns.h"

namespace {

// Read from the start of the date, which the callers hand in.
constexpr int kDateColumns = log_columns::kDateChars;
}  // namespace

int read_month_unusual(const char* date) {
  int i = 0;
  while (i < kDateColumns && (date[i] == ' ' || (date[i] >= '\t' && date[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < kDateColumns && (date[i] == '+' || date[i] == '-')) negative = date[i++] == '-';
  if (i >= kDateColumns || date[i] < '0' || date[i] > '9') return -1;
  int value = 0;
  // At most eight digits fit the date columns, so value cannot overflow.
  for (; i < kDateColumns && date[i] >= '0' && date[i] <= '9'; ++i) value = value * 10 + (date[i] - '0');
  return negative ? -value : value;
}

int raw_line_month_number(const char* raw, std::size_t length) {
  if (length < kDateColumns) return -1;
  for (int i = 0; i < kDateColumns; ++i)
    if (raw[i] == '\t') return -1;
  const LogMonth date = read_log_month(raw);
  if (!date.known() || date.year < 0) return -1;
  // 03/15/99 gives 1999 * 12 + 3 - 1 = 23990.
  return date.number();
}
