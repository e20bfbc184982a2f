// Where a month's report goes: the -O folder, and with --by-year the folder
// of the month's four-digit year inside it (made when its first report opens).
#pragma once

#include <string>

struct Tallex;

// The year folder of the log's two year columns ("1989", "2004"); "0000"
// when they hold no year.
std::string year_folder(const char* year_digits);
// The path of the report file `name` for the month in hand.
std::string report_path_of(Tallex& t, const char* name);
