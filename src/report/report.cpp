// The monthly report: the screen copy, then one section per list, then the
// connect-rate table. Every finished section is flushed, so that a run cut
// short leaves whole sections on disk.
#include <cstdio>

#include "console/console.h"
#include "report/report.h"
#include "report/report_sections.h"
#include "winlib/print_screen.h"

namespace {

bool flushed(std::FILE* file) { return std::fflush(file) == 0; }

// Takes the "Found" label and the status word off the screen copy.
void clear_status_line(Stats& s) {
  win_print(s.win, s.processing_window, "                                       ", 7, 1, 1);
}

}  // namespace

bool report_write(Stats& s, std::FILE* file) {
  clear_status_line(s);
  if (!console::dos_write(file, s.store.report_head.c_str())) return false;
  if (!report_stamp(s, file)) return false;
  if (!print_screen(s.win, file, PrintTarget::File)) return false;  // flushes itself
  if (!write_service_section(s, file) || !flushed(file)) return false;
  if (!write_transfer_section(s, file) || !flushed(file)) return false;
  if (!write_abort_section(s, file) || !flushed(file)) return false;
  if (s.store.totals.abort_count > 0 && !console::dos_write(file, "\n")) return false;
  if (!write_accessory_section(s, file) || !flushed(file)) return false;
  if (!write_number_section(s, file) || !flushed(file)) return false;
  // The caller closes the file; flushing here as well lets a failure of the
  // last section show in the result.
  return write_rate_section(s, file) && flushed(file);
}
