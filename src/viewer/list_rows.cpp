// One row of the Dial Service, File Transfers, Transfer Aborts, Accessories
// and Dial Numbers lists.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "stats/service_time.h"
#include "viewer/view_common.h"

namespace {

// Room for the widest row that hostile field contents can give.
constexpr std::size_t kLineSize = 256;

// The second piece of a row goes into the line from a fixed column, over what
// the first piece left there; a short first piece is padded so that the
// line has no hole.
__attribute__((format(printf, 3, 4))) void put_piece_at(char (&line)[kLineSize], std::size_t col,
                                                        const char* format, ...) {
  // The padding loop overwrites the terminator of a short first piece, and the formatted second
  // piece then supplies a new one. A first piece longer than col loses everything from col on,
  // because the line ends where the second piece ends. The caller must keep col below kLineSize.
  std::size_t len = std::strlen(line);
  while (len < col) line[len++] = ' ';
  va_list args;
  va_start(args, format);
  std::vsnprintf(line + col, kLineSize - col, format, args);
  va_end(args);
}

// For entry numbers up to 999 the first piece is 3 + 1 + 18 = 22 characters wide. The second
// starts at column 19, so the connection count covers the last three name cells and the columns
// after it stay fixed.
void dial_service_row(const Stats& s, int i, char (&line)[kLineSize]) {
  const ServiceRecord& r = s.store.services[static_cast<std::size_t>(i)];
  std::snprintf(line, kLineSize, "%3d %18.18s", i + 1, r.name);
  const ThousandsText up = format_thousands(r.upload_bytes);
  const ThousandsText down = format_thousands(r.download_bytes);
  // The sum is made in 64 bits, so two large counts cannot overflow it. The row prints this wide
  // value, while the average receives it narrowed to 32 bits.
  const std::int64_t n = static_cast<std::int64_t>(r.uploads) + r.downloads;
  const double average = service_average(r.eff_sum, static_cast<std::int32_t>(n));
  const long long transfers = n;
  // The row shows 18 characters of the name and keys on those alone.
  if (is_time_service(r.name, 18)) {
    // The nine trailing blanks take the place of the time in the other branch (3 + 1 + 2 + 1 + 2
    // characters).
    put_piece_at(line, 19, "%3d %3lld %3d %10s %3d %10s %3d %5.1f         ", r.connections, transfers, r.uploads,
                 up.c_str(), r.downloads, down.c_str(), r.aborts, average);
  } else {
    const Duration t = split_duration(r.connect_seconds);
    put_piece_at(line, 19, "%3d %3lld %3d %10s %3d %10s %3d %5.1f %3lld:%2lld:%2lld", r.connections, transfers,
                 r.uploads, up.c_str(), r.downloads, down.c_str(), r.aborts, average, t.hours, t.minutes, t.seconds);
  }
}

// With every field within its width, the CPS value ends in column 63, so the piece placed at
// column 65 leaves one blank before it. A wider field can push the first piece to the right, but
// CEFF and ERRS keep their columns.
void transfer_row(const Stats& s, int i, char (&line)[kLineSize]) {
  const TransferRecord& r = s.store.transfers[static_cast<std::size_t>(i)];
  std::snprintf(line, kLineSize, "%8s %5s %3s %14s %8s %3d   %02d %5s %6lld      ", r.date, r.time,
                r.direction != 0 ? "Upl" : "Dnl", r.filename, format_thousands(r.bytes).c_str(), r.service + 1,
                r.protocol, format_thousands(r.seconds).c_str(), static_cast<long long>(r.cps));
  char ceff[48];
  std::snprintf(ceff, sizeof ceff, "%5.1f", static_cast<double>(r.ceff));
  put_piece_at(line, 65, "%s %3d", ceff, r.errors);
}

// Only direction 1 counts as an upload here, while transfer_row takes any nonzero value. The
// reason kind is reduced to 0 or 1 before the lookup.
void abort_row(const Stats& s, int i, char (&line)[kLineSize]) {
  const AbortRecord& r = s.store.aborts[static_cast<std::size_t>(i)];
  std::snprintf(line, kLineSize, "%s %s %s %3d %s %02d %s", r.date, r.time, r.direction == 1 ? "Upl" : "Dnl",
                r.service + 1, r.filename, r.protocol, reason_text(r.reason_kind == 1 ? 1 : 0, r.reason));
}

void accessory_row(const Stats& s, int i, char (&line)[kLineSize]) {
  const AccessoryRecord& r = s.store.accessories[static_cast<std::size_t>(i)];
  // A negative service means that no connection is known. Five blanks then replace the number and
  // its two separators, 1 + 3 + 1, so the name stays in its column.
  if (r.service >= 0)
    std::snprintf(line, kLineSize, "%s %s %3d %s %s", r.date, r.time, r.service + 1, r.name, r.filename);
  else
    std::snprintf(line, kLineSize, "%s %s     %s %s", r.date, r.time, r.name, r.filename);
}

void number_row(const Stats& s, int i, char (&line)[kLineSize]) {
  const NumberRecord& r = s.store.numbers[static_cast<std::size_t>(i)];
  // A number whose first connection is not on record shows no service name.
  const bool known = r.first_service >= 0 && r.first_service < kMaxServices;
  // The range check must come before this lookup, since first_service is used directly as an
  // index. The row still prints first_service + 1 either way, so -1 shows as 0.
  const char* name = known ? s.store.services[static_cast<std::size_t>(r.first_service)].name : "";
  if (is_time_service(name)) {
    std::snprintf(line, kLineSize, "%3d %s %3d  %3d           %s", r.first_service + 1, name, r.dial_count,
                  r.carrier_drops, r.number);
  } else {
    const Duration t = split_duration(r.connect_seconds);
    std::snprintf(line, kLineSize, "%3d %s %3d  %3d %3lld:%2lld:%2lld %s", r.first_service + 1, name, r.dial_count,
                  r.carrier_drops, t.hours, t.minutes, t.seconds, r.number);
  }
}

}  // namespace

// The index is checked against the table's capacity before a row function uses it, and a refused
// row does not use up a colour. Window row 0 belongs to the header, so draw_page passes rows from
// 1.
void draw_list_row(Viewer& v, ListKind kind, int index, int window_row) {
  if (kind == ListKind::ConnectRates || index < 0 || index >= view::list_capacity(kind)) return;
  view::advance_row_colour(v);
  char line[kLineSize] = {};
  switch (kind) {
    case ListKind::DialService: dial_service_row(v.stats, index, line); break;
    case ListKind::FileTransfers: transfer_row(v.stats, index, line); break;
    case ListKind::TransferAborts: abort_row(v.stats, index, line); break;
    case ListKind::Accessories: accessory_row(v.stats, index, line); break;
    case ListKind::DialNumbers: number_row(v.stats, index, line); break;
    case ListKind::ConnectRates: return;
  }
  view::list_print(v, line, v.row_colour, window_row, 0);
}
