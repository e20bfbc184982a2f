// The monthly report: the screen copy, then one section per list, then the
// connect-rate table. Every finished section is flushed, so that a run cut
// short leaves whole sections on disk.
#include "report/report.h"

#include <cstdio>

#include "console/console.h"
#include "report/report_sections.h"
#include "report/report_text.h"
#include "winlib/print_screen.h"

namespace {

bool flushed(std::FILE* file) { return std::fflush(file) == 0; }

// Takes the "Found" label and the status word off the screen copy.
void clear_status_line(Stats& s) {
  win_print(s.win, s.processing_window, "                                       ", 7, 1, 1);
}

// The lines kept for the head (up to a NUL, as a C string) and the stamp line.
bool write_head(const char* head, const char* when, std::FILE* file) {
  ReportText out(file);
  out.text(head);
  write_stamp_line(when, out);
  return out.finish();
}

bool write_sections(const ReportInput& in, std::FILE* file) {
  if (!write_service_section(in, file) || !flushed(file)) return false;
  if (!write_transfer_section(in, file) || !flushed(file)) return false;
  if (!write_abort_section(in, file) || !flushed(file)) return false;
  if (in.totals.abort_count > 0 && !console::dos_write(file, "\n")) return false;
  if (!write_accessory_section(in, file) || !flushed(file)) return false;
  if (!write_number_section(in, file) || !flushed(file)) return false;
  // The caller closes the file; flushing here as well lets a failure of the
  // last section show in the result.
  return write_rate_section(in, file) && flushed(file);
}

template <typename Record>
void copy_list(std::span<const Record> from, std::vector<Record>& to) {
  to.assign(from.begin(), from.end());
}

}  // namespace

bool report_write(Stats& s, std::FILE* file) {
  clear_status_line(s);
  if (!write_head(s.store.report_head.c_str(), report_stamp_text(s).c_str(), file)) return false;
  if (!print_screen(s.win, file, PrintTarget::File)) return false;  // flushes itself
  return write_sections(report_input(s), file);
}

void ReportCopy::take(Stats& s) {
  clear_status_line(s);
  head = s.store.report_head;
  stamp = report_stamp_text(s);
  screen = screen_copy_text(s.win);
  const ReportInput in = report_input(s);
  totals = in.totals;
  rates = in.rates;
  protocols = in.protocols;
  copy_list(in.services, services);
  copy_list(in.numbers, numbers);
  copy_list(in.transfers, transfers);
  copy_list(in.aborts, aborts);
  copy_list(in.accessories, accessories);
}

ReportInput ReportCopy::input() const {
  return {totals, rates, protocols, services, numbers, transfers, aborts, accessories};
}

bool report_write(const ReportCopy& copy, std::FILE* file) {
  if (!write_head(copy.head.c_str(), copy.stamp.c_str(), file)) return false;
  // As print_screen flushes the screen copy.
  ReportText screen(file);
  screen.text(copy.screen.c_str());
  if (!screen.finish() || !flushed(file)) return false;
  return write_sections(copy.input(), file);
}
