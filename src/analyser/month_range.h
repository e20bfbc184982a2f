// --from YYYY-MM and --to YYYY-MM: lines dated outside the range are passed
// over before anything else is done with them. Two-digit years pivot at 80.
#pragma once

#include <cstddef>
#include <string>

#include "analyser/archive_options.h"

struct Tallex;

// The month number (year * 12 + month - 1) of a "YYYY-MM" text; false when
// the text is not exactly four digits, a hyphen and a month 01 to 12.
bool parse_year_month(const std::string& text, int& month_number);

// The four-digit year of the log's two year columns (a blank tens column
// reads as 0, as a "%2d" year shows it), or -1 when they hold no year.
int log_year(char tens, char ones);

// The month number of a raw log line's date (month at its start, two-digit
// year in columns 6 and 7), or -1 when the date cannot be read; `length` is
// the line's text length.
int line_month_number(const char* raw, std::size_t length);

// Whether the line's year columns `year` name another year than the month
// in hand's, and the run keeps years apart (--by-year or an export): the
// same month of another year is then another month.
bool starts_another_year(const Tallex& t, const char* year);

// When the raw line in hand lies outside the month range, does what a line
// TALLEX does not know leads to and returns true; false for a line to classify.
bool passed_over_by_range(Tallex& t);

// The range in words for a message: "from 1990-01 to 1990-12", "from
// 1990-01" or "up to 1990-12".
std::string range_text(const MonthRange& range);
