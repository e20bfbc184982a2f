// A processing window on the headless console with a store filled by hand,
// the report written into a temporary file, and golden report texts.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "console/console.h"
#include "console/headless.h"
#include "report/report.h"
#include "stats/stats.h"
#include "winlib/winlib.h"

namespace report_test {

// Thu Mar 07 09:05:03 1991 (the fake clock breaks time down as UTC).
inline constexpr std::int64_t kMarch7th1991 = 668336703;

template <std::size_t N>
void set_text(char (&field)[N], const char* text) {
  std::snprintf(field, N, "%s", text);
}

inline std::string read_stream(std::FILE* file) {
  std::string out;
  std::rewind(file);
  char buffer[4096];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) out.append(buffer, n);
  return out;
}

struct Rig {
  console::HeadlessBackend be;
  console::FakeClock clk{kMarch7th1991};
  console::RecordingSpeaker sp;
  console::FilePrinter pr{"/dev/null"};
  console::Console con{be, clk, sp, pr};
  WinLib w{con};
  Stats s{w};
  std::FILE* file = std::tmpfile();

  Rig() {
    vid_init(w);
    s.processing_window = win_open_at(w, 0, 0, 24, 79, 3);
    s.report_file = file;
  }
  ~Rig() {
    if (file) std::fclose(file);
  }
  Rig(const Rig&) = delete;
  Rig& operator=(const Rig&) = delete;

  // Writes the report after whatever the file holds already; returns the file's bytes.
  std::string report() {
    EXPECT_TRUE(report_write(s, file));
    return read_stream(file);
  }
  // Screen text of `len` cells at (row, col).
  std::string screen(int row, int col, int len) const {
    std::string out;
    for (int i = 0; i < len; ++i) out += static_cast<char>(con.video.memory[static_cast<std::size_t>((row * 80 + col + i) * 2)]);
    return out;
  }
};

// The report with its date and time line replaced, so that goldens hold no clock.
inline std::string mask_stamp(std::string text) {
  const std::string marker = "\r\nTALLEX 2.6 ";
  const std::size_t at = text.find(marker);
  if (at == std::string::npos) return text;
  const std::size_t begin = at + marker.size();
  const std::size_t end = text.find("\r\n", begin);
  if (end == std::string::npos) return text;
  return text.replace(begin, end - begin, "<date and time>");
}

inline std::filesystem::path golden_path(const std::string& name) {
  return std::filesystem::path(TALLEX_TEST_DIR) / "golden" / name;
}

// Compares with tests/report/golden/<name>; TALLEX_UPDATE_GOLDEN=1 rewrites it.
inline void expect_golden(const std::string& name, const std::string& actual) {
  const auto path = golden_path(name);
  if (std::getenv("TALLEX_UPDATE_GOLDEN")) {
    std::ofstream(path, std::ios::binary) << actual;
    return;
  }
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in.good()) << "missing golden file " << path;
  std::ostringstream expected;
  expected << in.rdbuf();
  EXPECT_EQ(expected.str(), actual) << "report differs from " << path;
}

}  // namespace report_test
