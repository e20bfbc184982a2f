#include "console/terminal_display.h"

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <langinfo.h>
#include <sys/ioctl.h>

#include "console/terminal_io.h"

namespace console {
namespace {

using terminal_io::capability;
using terminal_io::flag;

// Screen updates while the program works: about 30 a second.
constexpr std::int64_t kPresentInterval = 33 * terminal_io::kMillisecond;

// PC colour order (black, blue, green, cyan, red, magenta, brown, light grey)
// to ANSI's (black, red, green, yellow, blue, magenta, cyan, white).
constexpr std::uint8_t kPcToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

bool codeset_is_utf8() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

}  // namespace

bool TerminalDisplay::open(int fd) {
  fd_ = fd;
  strings_.go_to = capability("cup");
  strings_.attributes_off = capability("sgr0");
  strings_.bold = capability("bold");
  strings_.blink = capability("blink");
  strings_.reverse = capability("rev");
  strings_.underline = capability("smul");
  strings_.foreground_colour = capability("setaf");
  strings_.background_colour = capability("setab");
  strings_.line_drawing_on = capability("smacs");
  strings_.line_drawing_off = capability("rmacs");
  enter_screen_ = capability("smcup");
  exit_screen_ = capability("rmcup");
  clear_ = capability("clear");
  hide_cursor_ = capability("civis");
  show_cursor_ = capability("cnorm");
  bell_ = capability("bel");
  enable_line_drawing_ = capability("enacs");
  auto_margins_ = flag("am");
  eat_newline_ = flag("xenl");
  erase_in_colour_ = flag("bce");
  return !strings_.go_to.empty() && !flag("hc");
}

void TerminalDisplay::choose_looks() {
  std::setlocale(LC_CTYPE, "");  // only the character type: numbers keep the C way
  glyphs_ = codeset_is_utf8() ? utf8_glyphs()
                              : line_drawing_glyphs(strings_.line_drawing_on.empty() ? nullptr
                                                                                        : capability("acsc").c_str());
  const int colour_count = terminal_io::number("colors", 0);
  colours_ = colour_count >= 8 && !strings_.foreground_colour.empty() && !strings_.background_colour.empty();
  sixteen_colours_ = colour_count >= 16;
  mono_env_ = std::getenv("MONO") != nullptr;
  const char* no_color = std::getenv("NO_COLOR");
  no_color_ = no_color && *no_color;
}

void TerminalDisplay::enter() {
  read_size();
  std::string out;
  append_capability(out, enter_screen_);
  append_capability(out, enable_line_drawing_);
  append_capability(out, hide_cursor_);
  terminal_io::write_all(fd_, out);
  cursor_state_ = 0;
  shadow_valid_ = false;
}

void TerminalDisplay::leave(bool restore_screen) {
  std::string out;
  writer_.plain(out);
  append_capability(out, show_cursor_);
  append_capability(out, strings_.go_to, lines_ - 1, 0);
  append_capability(out, exit_screen_);
  // Else leave a blank screen behind, cursor at the top left.
  if (!restore_screen) append_capability(out, clear_);
  terminal_io::write_all(fd_, out);
}

void TerminalDisplay::resized() {
  read_size();
  shadow_valid_ = false;
}

void TerminalDisplay::beep() {
  std::string out;
  append_capability(out, bell_);
  terminal_io::write_all(fd_, out);
}

// MONO shows the cells as a monochrome adapter would; NO_COLOR and a
// terminal without colours take the colours away and keep the rest.
Palette TerminalDisplay::palette_for(const VideoState& video) const {
  if (mono_env_ || video.mode == 7) return Palette::Monochrome;
  if (no_color_ || !colours_) return Palette::NoColour;
  return sixteen_colours_ ? Palette::Sixteen : Palette::Eight;
}

void TerminalDisplay::read_size() {
  winsize ws{};
  if (::ioctl(fd_, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    lines_ = ws.ws_row;
    columns_ = ws.ws_col;
  } else {
    lines_ = terminal_io::number("lines", kRows);
    columns_ = terminal_io::number("cols", kCols);
  }
  too_small_ = lines_ < kRows || columns_ < kCols;
  writer_.reset(columns_);
}

void TerminalDisplay::show_size_notice() {
  char text[96];
  const int need = std::snprintf(text, sizeof text, "TALLEX needs a terminal of at least %d x %d;", kCols, kRows);
  std::snprintf(text + need, sizeof text - static_cast<std::size_t>(need), " this one is %d x %d", columns_, lines_);
  // One line where it fits, else the size found begins a row of its own.
  const bool one_line = static_cast<int>(std::strlen(text)) <= columns_;
  std::string out;
  writer_.plain(out);
  append_capability(out, clear_);
  writer_.reset(columns_);  // the cursor is moved behind the writer's back
  // Word by word, on as many rows as the width needs (a word wider than the
  // terminal is cut).
  const std::string_view words(text);
  // The bottom right cell of a terminal that wraps there at once is never written.
  const bool last_cell_scrolls = auto_margins_ && !eat_newline_;
  auto width_of = [&](int r) { return r == lines_ - 1 && last_cell_scrolls ? columns_ - 1 : columns_; };
  std::size_t at = 0;
  int row = 0;
  int used = 0;
  append_capability(out, strings_.go_to, 0, 0);
  while (at < words.size() && row < lines_) {
    const std::size_t space = words.find(' ', at);
    const std::string_view word = words.substr(at, space == std::string_view::npos ? std::string_view::npos : space - at);
    const int length = static_cast<int>(word.size());
    const bool size_found_begins = at == static_cast<std::size_t>(need) + 1;
    if (used > 0 && (used + 1 + length > width_of(row) || (size_found_begins && !one_line))) {
      if (++row >= lines_) break;
      append_capability(out, strings_.go_to, row, 0);
      used = 0;
    }
    if (used > 0) {
      out += ' ';
      ++used;
    }
    const int shown = std::max(0, std::min(length, width_of(row) - used));
    out.append(word.data(), static_cast<std::size_t>(shown));
    used += shown;
    at += word.size() + 1;
  }
  if (cursor_state_ != 0) append_capability(out, hide_cursor_);
  cursor_state_ = 0;
  terminal_io::write_all(fd_, out);
}

void TerminalDisplay::present(const VideoState& video, bool force) {
  const std::int64_t now = terminal_io::monotonic_coarse_ns();
  if (!force && now - last_present_ < kPresentInterval) return;
  last_present_ = now;
  if (too_small_) {
    if (shadow_valid_ || force) show_size_notice();
    shadow_valid_ = false;
    return;
  }
  const Palette palette = palette_for(video);
  const bool colours = sets_colours(palette);
  if (palette != shadow_palette_) shadow_valid_ = false;
  frame_.clear();
  if (!shadow_valid_) {
    // Cleared in the look of a blank cell, which then needs no drawing.
    const CellStyle blank = cell_style(0x07, palette);
    writer_.plain(frame_);
    writer_.set_pen(frame_, blank, colours);
    append_capability(frame_, clear_);
    writer_.cleared();
    const bool blank_cells_cleared = !colours || erase_in_colour_;
    for (int cell = 0; cell < kCells; ++cell) {
      shadow_[static_cast<std::size_t>(cell * 2)] = blank_cells_cleared ? 0x20 : 0;
      shadow_[static_cast<std::size_t>(cell * 2 + 1)] = blank_cells_cleared ? 0x07 : 0;
    }
  }
  const bool last_cell_scrolls = auto_margins_ && !eat_newline_ && lines_ == kRows && columns_ == kCols;
  for (int cell = 0; cell < kCells; ++cell) {
    const auto i = static_cast<std::size_t>(cell * 2);
    if (video.memory[i] == shadow_[i] && video.memory[i + 1] == shadow_[i + 1]) continue;
    if (cell == kCells - 1 && last_cell_scrolls) continue;  // it would scroll the screen
    const std::uint8_t attr = video.memory[i + 1];
    CellStyle style = cell_style(attr, palette);
    // Invisible text shows only its background, whatever the foreground.
    if (colours && style.invisible) style.foreground = style.background == 7 ? 0 : 7;
    writer_.put(frame_, cell / kCols, cell % kCols, video.memory[i], style, colours);
    shadow_[i] = video.memory[i];
    shadow_[i + 1] = attr;
  }
  shadow_valid_ = true;
  shadow_palette_ = palette;

  const bool visible = video.cursor_row < kRows && video.cursor_col < kCols && video.cursor_start <= video.cursor_end;
  const int state = visible ? 1 : 0;
  if (visible && (!frame_.empty() || state != cursor_state_ || video.cursor_row != cursor_row_ ||
                  video.cursor_col != cursor_col_)) {
    cursor_row_ = video.cursor_row;
    cursor_col_ = video.cursor_col;
    writer_.move(frame_, cursor_row_, cursor_col_);
  }
  if (state != cursor_state_) {
    append_capability(frame_, visible ? show_cursor_ : hide_cursor_);
    cursor_state_ = state;
  }
  if (!frame_.empty()) terminal_io::write_all(fd_, frame_);
}

CellStyle cell_style(std::uint8_t attribute, Palette palette) {
  CellStyle style;
  const bool bright = (attribute & 0x08) != 0;
  const int foreground = attribute & 7;
  const int background = (attribute >> 4) & 7;
  style.blink = (attribute & 0x80) != 0;
  switch (palette) {
    case Palette::Monochrome: {
      const int shape = attribute & 0x77;
      if (shape == 0x00) {
        style.invisible = true;
        style.blink = false;
      } else if (shape == 0x70) {
        style.reverse = true;
      } else {
        style.underline = shape == 0x01;
        style.bold = bright;
      }
      return style;
    }
    case Palette::NoColour:
      // What the colours set apart stays apart: a bar, a box or a selected
      // row in reverse video, bright text in bold.
      style.reverse = background != 0;
      if (!bright && foreground == background) {
        style.invisible = true;  // only its background shows
        style.blink = false;
      } else {
        style.bold = bright && foreground != 0;  // dark grey is dimmer, not brighter
      }
      return style;
    case Palette::Sixteen:
    case Palette::Eight:
      break;
  }
  style.foreground = kPcToAnsi[foreground];
  style.background = kPcToAnsi[background];
  if (bright && palette == Palette::Sixteen)
    style.foreground = static_cast<std::uint8_t>(style.foreground + 8);
  else
    style.bold = bright;
  style.invisible = !bright && style.foreground == style.background;
  return style;
}

}  // namespace console
