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

// The line exactly as the classic format lays it out:
// "%2d/%02d/%2d %02d:%02d:  %s %s %7ld (%2d:%02d:%02d)   %5.1f%% %s  " + CR LF.
std::string format_plain_timing_line(const TimingFields& f);

// The line as written. Up to 7 size digits, 2 hour digits and a 5-character
// efficiency it is the plain line. Wider figures give up blanks (never a
// digit) so that TALLEX, reading the bytes from column 34, the hours, minutes
// and seconds from 43, 46 and 49 and the protocol from 62, still reads each
// one right. Where bytes and time cannot both be laid out so (a size of 10
// digits or more, 9 size digits with 3 hour digits, 4 hour digits) the plain
// line is written. An efficiency too wide for the room before column 62
// (over 9 characters, over 8 when the time has moved right) moves the
// protocol to the right.
std::string format_timing_line(const TimingFields& f);
