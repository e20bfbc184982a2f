// The text window library: the one screen interface of TALLEX.
// vid_  direct access to screen cells and the BIOS-like video services
// kbd_  keys as KeyCode values;  clock_ the time of day on row 24
// win_  stacked framed windows and text in them;  msg_ centred message boxes
// All state lives in a WinLib object; every operation takes it first.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "console/console.h"

// 0 no key, 1-255 an ordinary key, 0x100 + scan code an extended key.
using KeyCode = std::int16_t;
// 0 to 15, one open window; -1 means none.
using WindowHandle = std::int16_t;

inline constexpr std::int16_t kDisplayColour = 2;
inline constexpr std::int16_t kDisplayMono = 3;

inline constexpr KeyCode kKeyEnter = 0x0D;
inline constexpr KeyCode kKeyEsc = 0x1B;
inline constexpr KeyCode kKeyF1 = 0x13B;
inline constexpr KeyCode kKeyF2 = 0x13C;
inline constexpr KeyCode kKeyF3 = 0x13D;
inline constexpr KeyCode kKeyF4 = 0x13E;
inline constexpr KeyCode kKeyF5 = 0x13F;
inline constexpr KeyCode kKeyF6 = 0x140;
inline constexpr KeyCode kKeyF7 = 0x141;
inline constexpr KeyCode kKeyF8 = 0x142;
inline constexpr KeyCode kKeyF9 = 0x143;
inline constexpr KeyCode kKeyF10 = 0x144;
inline constexpr KeyCode kKeyHome = 0x147;
inline constexpr KeyCode kKeyUp = 0x148;
inline constexpr KeyCode kKeyPgUp = 0x149;
inline constexpr KeyCode kKeyLeft = 0x14B;
inline constexpr KeyCode kKeyRight = 0x14D;
inline constexpr KeyCode kKeyEnd = 0x14F;
inline constexpr KeyCode kKeyDown = 0x150;
inline constexpr KeyCode kKeyPgDn = 0x151;

inline constexpr int kImageCells = 2000;
inline constexpr int kMaxStacked = 9;
inline constexpr int kSlots = 10;
inline constexpr int kHandles = 16;

// Window text flags.
inline constexpr int kTextWrap = 1;
inline constexpr int kTextClear = 2;
inline constexpr int kTextLines = 4;
inline constexpr int kTextPlain = 8;

struct WindowDescriptor {
  std::int16_t height = 0;  // rows, frame included
  std::int16_t width = 0;   // columns, frame included
  std::int16_t left = 0;
  std::int16_t top = 0;
};

struct WindowSlot {
  std::int16_t handle = 0;
  std::int16_t top = 0, bottom = 0, left = 0, right = 0;  // inclusive screen coordinates
  std::uint8_t* chars = nullptr;  // 2000-byte character image (also the text layout)
  std::uint8_t* attrs = nullptr;  // 2000-byte attribute image
  // The image is not what the screen would have given it (a window passed
  // over it unseen, win_pass_unseen): it is captured again before it is read.
  bool stale = false;
};

// What the screen start-up saves for the shut-down.
struct StartupSave {
  std::array<std::uint8_t, console::kVideoBytes> screen{};
  std::int16_t page = 0;
  std::int16_t cursor_row = 0, cursor_col = 0;
  std::int16_t cursor_start = 0, cursor_end = 0;
  std::int16_t mode = 3;
};

struct WinLib {
  explicit WinLib(console::Console& c) : con(c) {}
  console::Console& con;

  // DisplayKind: 3 monochrome, 2 colour. Set by the driver; read wherever an
  // attribute is chosen.
  std::int16_t display_kind = kDisplayColour;

  // Video and keyboard services.
  std::int16_t rows = 0, cols = 0;  // 25 and 80 after vid_init
  std::int16_t frame_left_limit = 0, frame_right_limit = 0;
  bool mono_segment = false;        // the MONO environment variable exists
  std::int16_t clock_second = 0;
  StartupSave startup;

  // Window manager.
  std::uint16_t open_mask = 0;
  std::array<WindowDescriptor, kHandles> descriptors{};
  std::array<WindowSlot, kSlots> slots{};
  std::int16_t depth = 0;
  // Windows opened or closed so far: what lies under them may have changed.
  std::uint32_t stack_changes = 0;
  bool pool_obtained = false;
  std::array<std::unique_ptr<std::uint8_t[]>, 2 * kSlots> pool;
  std::array<std::uint8_t, kImageCells> base_chars{}, base_attrs{};
  std::array<std::uint8_t, kImageCells> comp_chars{}, comp_attrs{};
  char message[512] = {};
  // Told the stderr line of each failure that a window shows or that has no
  // window (the image pool: "message: system error text"); the library and
  // the views write nothing to stderr themselves.
  std::function<void(const std::string& line)> report_failure;
  // Slot being filled by an open in progress (found by win_text), else -1.
  std::int16_t opening_slot = -1;
  // Tests may make the image pool fail from this slot on (-1: never).
  std::int16_t fail_pool_from = -1;
  // What vid_word_at returns points here.
  std::array<char, console::kCols + 1> word_buffer{};
};

// ---- Video services -------------------------------------------------------
void vid_init(WinLib& w);
std::int16_t vid_get_page(WinLib& w);
std::int16_t vid_get_mode(WinLib& w);
void vid_set_mode(WinLib& w, std::int16_t mode);
void vid_get_cursor(WinLib& w, std::int16_t& row, std::int16_t& col, std::int16_t page);
void vid_set_cursor(WinLib& w, std::int16_t row, std::int16_t col, std::int16_t page);
void vid_get_cursor_shape(WinLib& w, std::int16_t& start, std::int16_t& end, std::int16_t page);
void vid_set_cursor_shape(WinLib& w, std::int16_t start, std::int16_t end);
void vid_clear_screen(WinLib& w);
// Cell readers: sign-extended bytes; a cell off the screen reads as 0.
std::int16_t vid_char_at(WinLib& w, std::int16_t row, std::int16_t col);
std::int16_t vid_attr_at(WinLib& w, std::int16_t row, std::int16_t col);
// 0 and nothing written when (row, col) is off the screen; else writes the
// text, continuing on the next row, never beyond the last cell, and returns 1.
std::int16_t vid_put_string(WinLib& w, const char* text, std::int16_t attr, std::int16_t row, std::int16_t col);
// The same for a text whose length is known (it holds no NUL), so it is not
// measured again.
std::int16_t vid_put_string(WinLib& w, std::string_view text, std::int16_t attr, std::int16_t row,
                            std::int16_t col);
// Every cell of the inclusive rectangle (cells off the screen are skipped).
void vid_fill(WinLib& w, std::int16_t top, std::int16_t bottom, std::int16_t left, std::int16_t right,
              std::uint8_t ch, std::uint8_t attr);

// Screen start-up steps (save screen, page, cursor and its shape; clear;
// hide the cursor; read the mode) and shut-down steps (set the saved mode;
// unless no_restore, copy the saved screen and cursor back; restore the shape).
void screen_startup(WinLib& w);
void screen_shutdown(WinLib& w, bool no_restore);

// ---- Keyboard, clock, delay, bell ----------------------------------------
// The keyboard-ready test; reads nothing. Inline: it runs before every log line.
inline bool kbd_key_waiting(WinLib& w) { return w.con.key_waiting(); }
KeyCode kbd_poll(WinLib& w);      // next key, or 0 at once when none waits
KeyCode kbd_wait(WinLib& w);      // waits with the clock running
KeyCode kbd_read_key(WinLib& w);  // waits for one whole key, clock not refreshed
// The whole key already typed, when nothing observes its read
// (Console::key_read_unobserved); handles no interrupt.
KeyCode kbd_take_typed(WinLib& w);
void clock_tick(WinLib& w);
std::int16_t delay_seconds(WinLib& w, std::int16_t n);
void beep(WinLib& w);

// ---- Window manager -------------------------------------------------------
// -1 and nothing drawn when all 16 handles are open; otherwise the handle,
// which stays closed (and free) if the stack refused the window.
WindowHandle win_open_at(WinLib& w, std::int16_t top, std::int16_t left, std::int16_t height, std::int16_t width,
                         std::int16_t attr);
// 1 and the handle marked open when the stack took the window, else 0.
std::int16_t win_open(WinLib& w, WindowHandle h, std::int16_t attr);
std::int16_t win_close(WinLib& w, WindowHandle h, std::int16_t attr);
WindowHandle win_free_handle(WinLib& w);
std::int16_t win_set_cursor(WinLib& w, WindowHandle h, std::int16_t row, std::int16_t col);
std::int16_t win_stack_op(WinLib& w, WindowHandle h, std::int16_t top, std::int16_t bottom, std::int16_t left,
                          std::int16_t right, std::int16_t attr, std::int16_t mode, const char* title);
void win_capture(WinLib& w, std::int16_t slot, std::int16_t top, std::int16_t bottom, std::int16_t left,
                 std::int16_t right, WindowHandle h, bool store);
void win_draw_frame(WinLib& w, std::int16_t top, std::int16_t bottom, std::int16_t left, std::int16_t right,
                    std::int16_t attr);
void win_mark_open(WinLib& w, WindowHandle h);
void win_mark_closed(WinLib& w, WindowHandle h);
void* mem_copy(void* dest, const void* src, std::size_t n);
int format_message(char* out, std::size_t out_size, const char* format, int a = 0, int b = 0);

// ---- Window text and message boxes ---------------------------------------
std::int16_t win_print(WinLib& w, WindowHandle h, const char* text, std::int16_t attr, std::int16_t row,
                       std::int16_t col);
// The same for a text of known length without a NUL.
std::int16_t win_print(WinLib& w, WindowHandle h, std::string_view text, std::int16_t attr, std::int16_t row,
                       std::int16_t col);
// `n` cells of one character in one attribute from a window-relative cell,
// as win_print of that many would write them.
std::int16_t win_fill_cells(WinLib& w, WindowHandle h, std::uint8_t ch, std::uint8_t attr, std::size_t n,
                            std::int16_t row, std::int16_t col);
std::int16_t win_text(WinLib& w, WindowHandle h, int flags, std::int16_t attr, std::int16_t row, std::int16_t col,
                      const char* text);
// Opens a window and closes it again around `between` (a key read that
// nothing observes) with the stack's bookkeeping alone: the descriptor, the
// slot, the counts of stack changes. Nothing is captured or drawn, which
// leaves the screen as the drawn window would: only the top window's image
// can be out of date (every open or close captures it again before anything
// reads it), and the close would repaint the area from that image alone.
// False, with nothing done, when the window must be drawn: no free handle,
// no image pool yet, a stack empty or full, or an area that the top window
// does not hold whole.
bool win_pass_unseen(WinLib& w, std::int16_t top, std::int16_t left, std::int16_t height, std::int16_t width,
                     const std::function<void()>& between);
// Stops the run when a window image about to be read is stale (a broken
// invariant of win_pass_unseen); a no-op in optimised builds without the
// unseen-box check.
void expect_current_image(const WindowSlot& s);
WindowHandle msg_notice(WinLib& w, const char* text, std::int16_t attr);
KeyCode msg_box(WinLib& w, const char* text);

// The same on a descriptor, without the open check.
std::int16_t win_print_at(WinLib& w, const WindowDescriptor& d, const char* text, std::int16_t attr,
                          std::int16_t row, std::int16_t col);
