// Texts of every length written cell by cell: each character in its own cell
// and order, the attribute beside it, and nothing touched after the text.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <string_view>

#include "support/window_machine.h"

using Machine = test_support::QuietWindowMachine;

namespace {

// Distinct bytes, the high half included, so a character from a wrong place shows.
std::string distinct_text(std::size_t n) {
  std::string text;
  for (std::size_t i = 0; i < n; ++i) text += static_cast<char>(0x21 + (i * 37) % 0xDE);
  return text;
}

TEST(VidPutString, LaysEveryLengthInOrderAndStopsAtTheTextEnd) {
  for (std::size_t n = 0; n <= 41; ++n)
    for (int col : {0, 3, 60}) {
      Machine m;
      m.pattern();
      const auto before = m.con.video.memory;
      const std::string text = distinct_text(n);
      const std::uint8_t attr = 0x9E;
      ASSERT_EQ(vid_put_string(m.w, text.c_str(), attr, 7, static_cast<std::int16_t>(col)), 1);
      auto want = before;
      for (std::size_t i = 0; i < n; ++i) {
        const std::size_t at = static_cast<std::size_t>(7 * console::kCols + col) * 2 + 2 * i;
        want[at] = static_cast<std::uint8_t>(text[i]);
        want[at + 1] = attr;
      }
      ASSERT_EQ(m.con.video.memory, want) << "length " << n << " at column " << col;
    }
}

TEST(VidPutString, EndsAtTheLastCellWhateverTheLength) {
  for (std::size_t n = 1; n <= 24; ++n) {
    Machine m;
    const std::string text = distinct_text(n);
    const int col = console::kCols - 9;  // nine cells left on the screen
    vid_put_string(m.w, text.c_str(), 0x1F, console::kRows - 1, static_cast<std::int16_t>(col));
    const std::size_t shown = n < 9 ? n : 9;
    EXPECT_EQ(m.row(console::kRows - 1, col, col + static_cast<int>(shown) - 1), text.substr(0, shown)) << n;
    EXPECT_EQ(m.attr(console::kRows - 1, console::kCols - 1), n >= 9 ? 0x1F : 0x07) << n;
  }
}

// A text of known length lands exactly as one that is measured, the last
// cell of the screen and cells off it included.
TEST(VidPutString, KnownLengthWritesWhatTheMeasuredTextWrites) {
  for (std::size_t n = 0; n <= 41; ++n)
    for (const auto& [row, col] : {std::pair{7, 0}, std::pair{7, 60}, std::pair{console::kRows - 1, console::kCols - 9},
                                   std::pair{console::kRows, 0}, std::pair{0, console::kCols}, std::pair{-1, 3}}) {
      const std::string text = distinct_text(n);
      Machine measured, known;
      measured.pattern();
      known.pattern();
      const auto r = static_cast<std::int16_t>(row), c = static_cast<std::int16_t>(col);
      ASSERT_EQ(vid_put_string(known.w, std::string_view(text), 0x9E, r, c),
                vid_put_string(measured.w, text.c_str(), 0x9E, r, c));
      ASSERT_EQ(known.con.video.memory, measured.con.video.memory) << "length " << n << " at " << row << "," << col;
    }
}

}  // namespace
