// The report's second line: program, version, and the local date and time.
#include <cstdio>
#include <ctime>
#include <string>

#include "report/report.h"
#include "report/report_sections.h"
#include "report/report_text.h"

namespace {

// Indexed by tm_wday, which counts from Sunday as 0; the order must stay.
constexpr const char* kWeekdays[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// English names on every system: the user's locale does not change the report.
const char* name_of(const char* const* names, int count, int index) {
  return index >= 0 && index < count ? names[index] : "???";
}

}  // namespace

StampText stamp_text(const std::tm& local) {
  StampText out{};
  // tm_year counts from 1900, so 95 is written as 1995; it is widened before the addition so that
  // no year can overflow an int.
  std::snprintf(out.text, sizeof out.text, "%s %s %02d %02d:%02d:%02d %04lld", name_of(kWeekdays, 7, local.tm_wday),
                name_of(kMonths, 12, local.tm_mon), local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                static_cast<long long>(local.tm_year) + 1900);
  return out;
}

std::string report_stamp_text(Stats& s) {
  console::Clock& clock = s.win.con.clock();
  return stamp_text(clock.local(clock.now())).text;
}

bool write_stamp_line(const char* when, std::FILE* file) {
  ReportText out(file);
  write_stamp_line(when, out);
  return out.finish();
}

// Leaves the flush to the caller, so the stamp can share a buffer with other text.
void write_stamp_line(const char* when, ReportText& out) {
  out.text("\nTALLEX 2.6 ");
  out.text(when);
  out.line_end();
}

// The temporary string lives until the call returns, which keeps the pointer valid while it is
// written.
bool report_stamp(Stats& s, std::FILE* file) { return write_stamp_line(report_stamp_text(s).c_str(), file); }
