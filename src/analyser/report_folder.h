// Where a month's report goes: the -O folder, and with --by-year the folder
// of the month's four-digit year inside it (made when its first report opens).
#pragma once

#include <string>


#include "stats/log_month.h"

// The year folder of a month ("1989", "2004"); "0000" when its line held no year.
std::string year_folder(const LogMonth& month);
// The path of the report file for `month`: "STATS.MMY" in the -O folder (and
// with --by-year in its year folder, made here).
std::string report_path_of(const std::string& output_dir, bool by_year, const LogMonth& month);
