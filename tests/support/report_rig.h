// A processing window with a store filled by hand, and the report written
// into a temporary file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "report/report.h"
#include "support/golden.h"
#include "support/stats_rig.h"

namespace test_support {

// Thu Mar 07 09:05:03 1991 (the test clock breaks time down as UTC).
inline constexpr std::int64_t kMarch7th1991 = 668336703;

struct ReportRig : StatsRig {
  ReportRig() : StatsRig(false, Setup{.time = kMarch7th1991}) { s.report_open = true; }
  ~ReportRig() {
    if (file) std::fclose(file);
  }

  // Writes the report after whatever the file holds already; returns the file's bytes.
  std::string report() {
    EXPECT_TRUE(report_write(s, file));
    return read_stream(file);
  }
  // Screen text of `len` cells at (row, col).
  std::string screen(int row, int col, int len) {
    con.flush_held_writes();
    return test_support::text(con.video, row, col, len);
  }

  std::FILE* file = std::tmpfile();
};

// A few labels and counters of the processing screen, for the screen copy.
inline void draw_screen(ReportRig& r) {
  r.s.show("Processing Input For Mar", 0x8E, 0, 20);
  r.s.show("Found", 3, 1, 2);
  r.s.show("DISCONNECT    ", 3, 1, 20);
  r.s.show("Dialnames", 5, 2, 2);
  r.s.show("  3", 5, 2, 20);
  r.s.show("Calls", 14, 2, 25);
  r.s.show("  7", 14, 2, 34);
  r.s.show("ZMODEM", 6, 17, 2);
  r.s.show("  2", 6, 17, 20);
  r.s.show("File Transfers", 7, 21, 2);
}


// Compares with tests/report/golden/<name>; TALLEX_UPDATE_GOLDEN=1 rewrites it.
inline void expect_golden(const std::string& name, const std::string& actual) {
  expect_golden_file(std::filesystem::path(TALLEX_SOURCE_DIR) / "tests" / "report" / "golden" / name, actual);
}

}  // namespace test_support
