// The line that XFERCLOK appends to the TIMLOG file, in the log's transfer
// layout, and the values it is made from. Pure functions, no system access.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

inline constexpr std::size_t kFileFieldWidth = 12;

// Everything one TimingLine shows.
struct TimingFields {
  int month = 1;   // 1-12, of the end time
  int day = 1;     // 1-31
  int year = 0;    // the year modulo 100
  int hour = 0;
  int minute = 0;
  std::string_view direction;   // "Upl" or "Dnl"
  std::string_view file_field;  // kFileFieldWidth characters (file_field())
  std::int64_t size = 0;        // bytes
  std::int64_t elapsed = 0;     // seconds, above 0
  float efficiency = 0.0f;      // percent
  std::string_view protocol;    // upper case, at most 20 characters
};

// The file field from the upper-cased pathname: a pathname of up to 12
// characters as it is; a longer one reduced to the part after its last '/'
// or '\' and cut to 12; then padded with blanks to 12.
std::string file_field(std::string_view pathname);

// Percent of the modem's characters per second (rate / 10) that the
// transfer reached; 0.0 when the rate is below 10.
float transfer_efficiency(std::int64_t bytes_per_second, std::int32_t modem_rate);

// The seconds logged for a command that ran `ran_ns` nanoseconds: rounded
// to the nearest second, and at least 1, so that no transfer is lost.
std::int64_t logged_seconds(std::int64_t ran_ns);

// The line exactly as the classic format lays it out:
// "%2d/%02d/%2d %02d:%02d:  %s %s %7ld (%2d:%02d:%02d)   %5.1f%% %s  " + CR LF.
std::string format_plain_timing_line(const TimingFields& f);

// The line as written. With up to 7 size digits, 2 hour digits and a
// 5-character efficiency it is the plain line. Wider figures give up blanks,
// then efficiency digits, so that TALLEX, reading the bytes from column 34,
// the hours, minutes and seconds from 43, 46 and 49 and the protocol from 62,
// reads each one right:
// - 8 or 9 size digits take the blanks before "(" (9 digits put it at 43);
// - hours that cannot stand before column 46 are logged as 0 hours and the
//   minutes (at most 99) and seconds that make up the time;
// - a 10-digit size (up to 2,147,483,647) ends at column 43, where its last
//   digit d is read as hours: the minutes and seconds that follow make up
//   the time less d hours, the seconds negative when it is shorter;
// - the efficiency is written with fewer digits (no decimal, then as
//   "7.8e6") or, where not even that fits, left out.
// Only a time too long for the columns before 62 (years) gives the plain line.
std::string format_timing_line(const TimingFields& f);

// The line of a transfer that failed, in the log's abort layout: the same
// date, time, direction and file field, "COM-AND error" where the bytes
// stand, the reason code read from column 51, the protocol at 62.
std::string format_abort_line(const TimingFields& f, int reason);
