// The monthly statistics report: a plain text file (CR LF line ends) that
// begins with a copy of the processing screen.
#pragma once

#include <cstdio>

#include "stats/stats.h"

// Writes the whole report of the store's contents into `file` (the lines
// kept for its head, then the stamp and the sections), flushing after
// every section. Returns false when a write or flush failed; the sections
// written before the failure stay in the file.
bool report_write(Stats& s, std::FILE* file);
// The empty line and the "TALLEX 2.6 <date and time>" line.
bool report_stamp(Stats& s, std::FILE* file);
