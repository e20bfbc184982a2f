// The statistics layer: the store, the handlers that fill it from classified
// log lines, and the counter cells they keep up to date on the processing screen.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string_view>

#include "stats/classified_events.h"
#include "stats/counter_cells.h"
#include "stats/log_line.h"
#include "stats/processing_screen.h"
#include "stats/run_options.h"
#include "stats/store.h"
#include "winlib/winlib.h"

// The run's shared analysis state, created once by the driver (or a test).
struct Stats {
  // Held counter cells are written before the console shows or reads the screen.
  explicit Stats(WinLib& w) : win(w) {
    win.con.set_held_writes([this] {
      apply_held_cells(*this);
      apply_held_status(*this);
    });
  }
  ~Stats() { win.con.set_held_writes(nullptr); }
  Stats(const Stats&) = delete;
  Stats& operator=(const Stats&) = delete;
  WinLib& win;
  RunOptions opts;
  ColourScheme colours;
  StatisticsStore store;
  ProtocolTable protocols;
  WindowHandle processing_window = -1;
  // Told every classified event; nullptr (the usual case) when nothing listens.
  ClassifiedEvents* events = nullptr;
  // A month's report is open (set by the driver): the lines for its head are kept.
  bool report_open = false;
  CounterCells counter_cells;
  HeldStatus held_status;

  bool mono() const { return win.display_kind == kDisplayMono; }
  // A colour-display attribute, or 7 on a monochrome display.
  std::int16_t attr(std::int16_t colour) const { return mono() ? std::int16_t{7} : colour; }
  // Writes into the processing window at a window-relative cell.
  void show(const char* text, std::int16_t attr, std::int16_t row, std::int16_t col) const {
    win_print(win, processing_window, text, attr, row, col);
  }
  void show(std::string_view text, std::int16_t attr, std::int16_t row, std::int16_t col) const {
    win_print(win, processing_window, text, attr, row, col);
  }
};

// Empties the store and blanks the counter cells of the processing screen.
void store_reset(Stats& s);

// What a handler made of its line: recorded it, or found its list full
// (the caller tells of that with show_list_full).
enum class Recorded : std::int8_t { Yes, ListFull };

// A connect line: the connection opens, the call is counted, the dial number
// taken (a full number list is told here, and the connection has no number
// entry), then the service found and the rate taken. Once the service list
// is full, connect lines are passed over.
void on_connect(Stats& s, const LogLine& line);
// A modem connect-result line: the open connection's counts move to the
// rate of `rate_index` (in connect_rates).
void on_connect_result(Stats& s, int rate_index);
void on_disconnect(Stats& s, const LogLine& line, EventKind kind);
// The protocol slot (0 to 15) of the transfer line; registers a new name.
int identify_protocol(Stats& s, const LogLine& line);
Recorded on_transfer(Stats& s, const LogLine& line, int slot, Direction dir);
Recorded on_abort(Stats& s, const LogLine& line, bool tag_comand, bool tag_dos, Direction dir, int slot);
Recorded on_accessory(Stats& s, const LogLine& line);

// Fills what a transfer or abort line names: its stamp, `dir`, the file
// (copied into `file`, which the event then points at) and the name of
// protocol slot `slot`.
inline constexpr int kFileEventChars = 13;
void describe_file_event(FileEvent& e, const Stats& s, const LogLine& line, int slot, Direction dir,
                         char (&file)[kFileEventChars + 1]);

// Reads ftp.cfg (or `path`) into the slots; nothing happens when it is missing.
void load_protocol_list(ProtocolTable& table, const char* path = "ftp.cfg");

// The reason text of an abort: kind 0 COM-AND reasons, kind 1 DOS errors;
// "Unknown" for a code outside its table.
const char* reason_text(std::int32_t reason_kind, std::int32_t reason);

// Thousands-separated text of a count ("1,234,567"); below 1000, every
// negative value included, plain decimal.
struct ThousandsText {
  char text[32];
  const char* c_str() const { return text; }
};
ThousandsText format_thousands(std::int64_t value);

// Float results are computed in double and stored as 32-bit floats.
// Transfer efficiency in percent; 0.0 when the rate is below 10.
float transfer_efficiency(std::int64_t cps, std::int64_t rate);
// A service's average efficiency (report and Dial Service view):
// eff_sum / n + 0.5 when n > 0, else eff_sum itself, held as a float.
float service_average(float eff_sum, std::int32_t n);
// A protocol's average efficiency: eff_sum / n + 0.5 when n > 1, else
// eff_sum (the one transfer's own efficiency), held as a float.
float protocol_average(float eff_sum, std::int32_t n);
// An average as the processing screen shows it (a protocol's row when n > 1,
// the month's overall figure): eff_sum / n + 0.5 straight to the cell, never
// held as a float, whose rounding could move the tenths digit.
double shown_average(float eff_sum, std::int32_t n);
// The value of an efficiency chart row (protocols and "Overall Avg"): the
// mean eff_sum / n held as a float, plus 0.5 when n > 1; eff_sum when n <= 1.
float chart_average(float eff_sum, std::int32_t n);
// A connect-rate count as a percentage of the month's calls; 0.0 when there were none.
float rate_percentage(std::int32_t count, std::int32_t call_count);
// Adds one transfer's efficiency to a float sum.
float add_efficiency(float sum, float efficiency);

// Saturating 64-bit addition for sums read from the log.
std::int64_t add_sat(std::int64_t a, std::int64_t b);
