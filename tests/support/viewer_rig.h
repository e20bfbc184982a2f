// A whole viewer on the test console, which keeps a copy of the screen at
// every key read so that tests can look at a view while it is open.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "support/window_machine.h"
#include "viewer/viewer.h"

namespace test_support {

using Screen = Cells;

inline std::string scratch_path(const std::string& name) {
  const auto dir = std::filesystem::path(TALLEX_BINARY_DIR) / "viewer-test-files";
  std::filesystem::create_directories(dir);
  return (dir / name).string();
}

struct ViewerRig : WindowMachine {
  explicit ViewerRig(const std::string& keys, const std::string& printer_path = scratch_path("printer.prn"))
      : WindowMachine(Setup{.keys = keys, .printer = printer_path}) {}
  void set_mono() {
    w.display_kind = kDisplayMono;
    s.colours = ColourScheme{7, 7, 7, 7, 7};
  }
  void set_window_mode() { s.opts.bar_mode = 0; }

  // Cells of a screen copy (or of the screen now when `screen` is null).
  const Cells& cells(const Screen* screen) const { return screen ? *screen : con.video.memory; }
  // At most to the end of the row.
  std::string text(int row, int col, int n, const Screen* screen = nullptr) const {
    return test_support::text(cells(screen), row, col, std::min(n, console::kCols - col));
  }
  std::uint8_t attr(int row, int col, const Screen* screen = nullptr) const {
    return test_support::attr(cells(screen), row, col);
  }
  // The screen as the key with this number (from 0) was about to be read.
  const Screen* at_key(std::size_t n) const {
    EXPECT_LT(n, be.screens.size());
    return n < be.screens.size() ? &be.screens[n].memory : nullptr;
  }

  Stats s{w};
  Viewer v{s};
};

}  // namespace test_support
