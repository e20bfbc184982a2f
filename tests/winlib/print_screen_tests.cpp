// The plain-text copy of the screen for the printer and the report head.
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/files.h"
#include "support/window_machine.h"
#include "winlib/print_screen.h"

namespace {

using test_support::Cells;
using test_support::shows;

// The clock stands still and keeps the screen at every wait, so a test can
// see the notices that are up while print_screen pauses.
struct Rig : test_support::WindowMachine {
  Rig() : WindowMachine(test_support::Setup{.time = 1000}) { clk.watched = &con.video; }
  ~Rig() {
    if (out) std::fclose(out);
  }

  void put(int row, int col, const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) con.video.ch(row, col + static_cast<int>(i)) = static_cast<std::uint8_t>(text[i]);
  }
  std::string copy(PrintTarget target) {
    EXPECT_TRUE(print_screen(w, out, target));
    return test_support::read_stream(out);
  }

  std::FILE* out = std::tmpfile();
};

// One screen row per case; `line` is what the copy holds for it (nullptr: left out).
struct RowCase {
  const char* what;
  int col;
  std::string cells;
  std::optional<std::string> line;
};

const std::vector<RowCase>& row_cases() {
  static const std::vector<RowCase> cases = {
      {"blank row is one blank", 2, "", " "},
      {"trailing blanks are cut", 2, "Hello   ", "Hello"},
      {"leading blanks stay", 10, "text", "        text"},
      {"double frame corner at column 2", 2, "\xC9\xCD\xCD Title", std::nullopt},
      {"double frame side at column 2", 2, "\xBA text further right", std::nullopt},
      {"bottom corner at column 2", 2, "\xC8", std::nullopt},
      {"horizontal frame at column 2", 2, "\xCD\xCD\xCD", std::nullopt},
      {"0x7F at column 2", 2, "\x7F" "abc", std::nullopt},
      {"0x7E at column 2 prints", 2, "~abc", "~abc"},
      {"frame further right prints", 3, "\xBA", " \xBA"},
      {"control characters become blanks", 2, std::string("a\0b\x01" "c\x13" "d", 7), "a b c d"},
      {"0x14 and up are kept", 2, "\x14\x1F\x7F\xB3\xFF", "\x14\x1F\x7F\xB3\xFF"},
      {"a control character at column 2 is a blank", 2, std::string("\0x", 2), " x"},
      {"columns 0 and 1 are not copied", 0, "XY", " "},
      {"columns 76 to 79 are not copied", 76, "WXYZ", " "},
      {"column 75 is the last one", 75, "E", std::string(73, ' ') + "E"},
  };
  return cases;
}

TEST(PrintScreen, CopiesRowsZeroTo23AndColumnsTwoTo75) {
  Rig r;
  const auto& cases = row_cases();
  ASSERT_LE(cases.size(), 24u);
  std::string expected;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const RowCase& c = cases[i];
    for (std::size_t k = 0; k < c.cells.size(); ++k) r.con.video.ch(static_cast<int>(i), c.col + static_cast<int>(k)) = static_cast<std::uint8_t>(c.cells[k]);
    if (c.line) expected += *c.line + "\r\n";
  }
  // Rows past the cases are blank, and the status row never shows.
  for (std::size_t i = cases.size(); i < 24; ++i) expected += " \r\n";
  r.put(24, 0, "12:00:00 status row");
  expected += "\r\n";
  EXPECT_EQ(r.copy(PrintTarget::File), expected);
}

TEST(PrintScreen, FileCopyEndsWithAnEmptyLineAndShowsNothing) {
  Rig r;
  r.put(5, 2, "Dialnames");
  const Cells before = r.con.video.memory;
  const std::string text = r.copy(PrintTarget::File);
  EXPECT_TRUE(text.ends_with(" \r\n\r\n"));
  EXPECT_EQ(text.find('\f'), std::string::npos);
  EXPECT_TRUE(r.clk.seen.empty()) << "no pause and no notice";
  EXPECT_EQ(r.con.video.memory, before);
}

TEST(PrintScreen, PrinterCopyEndsWithFormFeedBetweenTwoNotices) {
  for (const bool mono : {false, true}) {
    Rig r;
    if (mono) r.w.display_kind = kDisplayMono;
    r.put(5, 2, "Dialnames");
    const Cells before = r.con.video.memory;
    std::string expected;
    {
      Rig file_rig;
      file_rig.put(5, 2, "Dialnames");
      expected = file_rig.copy(PrintTarget::File);
    }
    expected.replace(expected.size() - 2, 2, "\f");
    const std::int64_t start = r.clk.t;
    // The notice is not in the copy, which matches the file copy up to its end.
    EXPECT_EQ(r.copy(PrintTarget::Printer), expected) << mono;
    EXPECT_GE(r.clk.t - start, 4) << "two pauses of at least two seconds";

    ASSERT_FALSE(r.clk.seen.empty());
    EXPECT_TRUE(shows(r.clk.seen.front(), " Printing Screen "));
    EXPECT_TRUE(shows(r.clk.seen.back(), " Screen Printed "));
    EXPECT_FALSE(shows(r.clk.seen.back(), "Printing Screen"));
    // The notice's text stands on the row below the box's top frame.
    const Cells& shown = r.clk.seen.front();
    bool attr_found = false;
    for (int i = 0; i < console::kCells; ++i)
      if (shown[static_cast<std::size_t>(i * 2)] == 'P') {
        EXPECT_EQ(shown[static_cast<std::size_t>(i * 2 + 1)], mono ? 0x07 : 0x70) << mono;
        attr_found = true;
        break;
      }
    EXPECT_TRUE(attr_found);
    EXPECT_EQ(r.con.video.memory, before) << "the screen is as it was";
  }
}

TEST(PrintScreen, WriteFailureIsReported) {
  for (const PrintTarget target : {PrintTarget::File, PrintTarget::Printer}) {
    std::FILE* full = std::fopen("/dev/full", "w");
    if (!full) GTEST_SKIP() << "no /dev/full";
    Rig r;
    EXPECT_FALSE(print_screen(r.w, full, target));
    std::fclose(full);
    // A copy that did not reach the printer is not announced as printed.
    for (const Cells& seen : r.clk.seen) EXPECT_FALSE(shows(seen, "Screen Printed"));
  }
}

}  // namespace
