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

// When the raw line in hand lies outside the month range, does what a line
// TALLEX does not know leads to and returns true; false for a line to classify.
bool passed_over_by_range(Tallex& t);

// The range in words for a message: "from 1990-01 to 1990-12", "from
// 1990-01" or "up to 1990-12".
std::string range_text(const MonthRange& range);
