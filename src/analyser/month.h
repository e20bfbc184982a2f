// Report file helpers shared by the month rollover and the exit path.
#pragma once

struct Tallex;

// The month number at the start of the date (columns 0 to 7 only), or -1
// when those columns begin with no number.
int read_month(const char* date_columns);

// Writes the report into the open report file and closes it; nothing when
// none is open. A failure is told to the user and makes the exit status 1.
void finish_report(Tallex& t);
