/*
 * Tests the terminal back end from both ends of a pseudo-terminal. The back end runs on the slave
 * side while the test plays the terminal on the master side, typing bytes and searching the escape
 * sequences that come back. A reader thread collects that output under a mutex, so checks poll for
 * expected text instead of reading once. The environment (LC_ALL, ESCDELAY, NO_COLOR, MONO) steers
 * the back end and must be set before open_console builds it. The mapping from PC attributes to
 * terminal styles is checked separately, with no terminal at all.
 */
#include "console/terminal.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <mutex>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>
#include <pty.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <thread>
#include <unistd.h>

namespace {

using console::CellStyle;

using console::Palette;

struct StyleCase {
  int attribute;
  Palette palette;
  CellStyle expected;
};

// Colours here are already in ANSI numbering, where red is 1 and blue is 4, the reverse of the PC
// order.
CellStyle style(int fg, int bg, bool bold = false, bool blink = false, bool reverse = false, bool underline = false,
                bool invisible = false) {
  CellStyle s;
  s.foreground = static_cast<std::uint8_t>(fg);
  s.background = static_cast<std::uint8_t>(bg);
  s.bold = bold;
  s.blink = blink;
  s.reverse = reverse;
  s.underline = underline;
  s.invisible = invisible;
  return s;
}

TEST(CellStyle, PcAttributesAsTerminalColoursAndMonochromeLooks) {
  constexpr Palette k16 = Palette::Sixteen, k8 = Palette::Eight, kMono = Palette::Monochrome,
                    kNone = Palette::NoColour;
  // The low four bits are the foreground, bits 4 to 6 the background and bit 7 blink. 0x4E has
  // foreground 14, bright brown, which becomes 8 + 3 = 11, and background 4, red, which becomes 1.
  // With eight colours the bright bit turns into bold, so 0x1F gives 7 and bold instead of 15.
  // Equal foreground and background mean invisible text, as in 0x11.
  const StyleCase cases[] = {
      // Colour: PC order blue, green, cyan, red, magenta, brown to ANSI's.
      {0x07, k16, style(7, 0)},
      {0x1F, k16, style(15, 4)},
      {0x1F, k8, style(7, 4, true)},
      {0x4E, k16, style(11, 1)},
      {0x63, k16, style(6, 3)},
      {0x25, k16, style(5, 2)},
      {0x83, k16, style(6, 0, false, true)},
      {0x08, k16, style(8, 0)},  // dark grey stays visible
      {0x88, k8, style(0, 0, true, true)},
      {0x00, k16, style(0, 0, false, false, false, false, true)},
      {0x11, k8, style(4, 4, false, false, false, false, true)},
      // Monochrome: normal, bright, inverse, underline, blink, invisible.
      {0x07, kMono, style(7, 0)},
      {0x1F, kMono, style(7, 0, true)},
      {0x0F, kMono, style(7, 0, true)},
      {0x70, kMono, style(7, 0, false, false, true)},
      {0xF0, kMono, style(7, 0, false, true, true)},
      {0x01, kMono, style(7, 0, false, false, false, true)},
      {0x09, kMono, style(7, 0, true, false, false, true)},
      {0x87, kMono, style(7, 0, false, true)},
      {0x00, kMono, style(7, 0, false, false, false, false, true)},
      {0x08, kMono, style(7, 0, false, false, false, false, true)},
      {0x80, kMono, style(7, 0, false, false, false, false, true)},
      {0x88, kMono, style(7, 0, false, false, false, false, true)},
      {0x5F, kMono, style(7, 0, true)},  // a bright key on a bar: bold on black
      // No colours: a coloured background is reverse video, bright is bold.
      {0x07, kNone, style(7, 0)},
      {0x02, kNone, style(7, 0)},
      {0x70, kNone, style(7, 0, false, false, true)},  // the menu bar, a header
      {0x5F, kNone, style(7, 0, true, false, true)},   // a hot key within the bar
      {0x17, kNone, style(7, 0, false, false, true)},  // the bottom line
      {0x74, kNone, style(7, 0, false, false, true)},  // a notice box
      {0x0E, kNone, style(7, 0, true)},
      {0x8E, kNone, style(7, 0, true, true)},
      {0x08, kNone, style(7, 0)},  // dark grey: visible, not bold
      {0x00, kNone, style(7, 0, false, false, false, false, true)},
      {0x44, kNone, style(7, 0, false, false, true, false, true)},  // a block of background
      {0x87, kNone, style(7, 0, false, true)},
  };
  for (const StyleCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "attribute " << std::hex << c.attribute << " palette "
                                    << static_cast<int>(c.palette));
    const CellStyle s = console::cell_style(static_cast<std::uint8_t>(c.attribute), c.palette);
    EXPECT_EQ(s.foreground, c.expected.foreground);
    EXPECT_EQ(s.background, c.expected.background);
    EXPECT_EQ(s.bold, c.expected.bold);
    EXPECT_EQ(s.blink, c.expected.blink);
    EXPECT_EQ(s.reverse, c.expected.reverse);
    EXPECT_EQ(s.underline, c.expected.underline);
    EXPECT_EQ(s.invisible, c.expected.invisible);
  }
}

// The back end on a pseudo-terminal; a thread keeps draining what it writes.
class TerminalOnPty : public testing::Test {
 protected:
  // Variables from the developer's shell would change colours and key timing, so they are cleared,
  // and a UTF-8 locale is set afresh in case an earlier test chose another. The size is exactly
  // the 80 x 25 the screen needs.
  void SetUp() override {
    unsetenv("MONO");
    unsetenv("NO_COLOR");
    unsetenv("ESCDELAY");
    setenv("LC_ALL", "C.UTF-8", 1);
    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = 80;
    ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, &ws), 0);
    reader_ = std::thread([this] { drain(); });
  }
  // The console goes before the back end it was built on, and both go while the reader still
  // drains, so anything written during their destruction cannot block on a full pty. Only then is
  // the thread stopped and joined, and the descriptors closed last because it polls master_.
  void TearDown() override {
    con_.reset();
    backend_.reset();
    stop_ = true;
    reader_.join();
    ::close(master_);
    ::close(slave_);
  }

  void drain() {
    while (!stop_) {
      // The 20 ms limit lets the loop notice stop_ even when nothing is being written.
      pollfd p{master_, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      char buffer[4096];
      const ssize_t n = ::read(master_, buffer, sizeof buffer);
      if (n <= 0) continue;
      // Taken only after the read, so a check calling output() never waits on the terminal.
      std::lock_guard<std::mutex> lock(mutex_);
      output_.append(buffer, static_cast<std::size_t>(n));
    }
  }
  std::string output() {
    std::lock_guard<std::mutex> lock(mutex_);
    return output_;
  }
  void clear_output() {
    std::lock_guard<std::mutex> lock(mutex_);
    output_.clear();
  }
  // Output arrives from another thread, so this polls for up to 200 x 10 ms, about two seconds. It
  // searches everything since the last clear_output(). A check that some text is absent means
  // little until a call here has shown that the drawing arrived.
  bool output_shows(const std::string& text) {
    for (int i = 0; i < 200; ++i) {
      if (output().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  // Bytes written to the master side become keyboard input on the slave side.
  void type(const std::string& bytes) { ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size())); }

  console::Console& open_console(const char* terminal_type = "xterm-256color") {
    // The old pair is destroyed before a new back end is made, so two never share the slave side.
    // References from an earlier call are dead after this.
    con_.reset();
    backend_.reset();
    backend_ = console::make_terminal_backend(slave_, slave_, terminal_type);
    EXPECT_NE(backend_, nullptr);
    con_ = std::make_unique<console::Console>(*backend_, clock_, speaker_, printer_);
    return *con_;
  }
  // Waits for events until the keyboard buffer holds `count` bytes or time is up.
  std::vector<int> keyboard_after_waiting(std::size_t count) {
    // The deadline turns a lost key into a failed comparison instead of a hang; wait_for_event
    // returns at least about once a second, so it does get checked.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (con_->keyboard.size() < count && std::chrono::steady_clock::now() < end) con_->wait_for_event();
    return {con_->keyboard.begin(), con_->keyboard.end()};
  }

  int master_ = -1, slave_ = -1;
  // Set by the test thread and read by the reader thread without the mutex, hence atomic.
  std::atomic<bool> stop_{false};
  std::thread reader_;
  std::mutex mutex_;
  std::string output_;
  std::unique_ptr<console::Backend> backend_;
  console::SystemClock clock_;
  console::RecordingSpeaker speaker_;
  console::FilePrinter printer_{"/dev/null"};
  std::unique_ptr<console::Console> con_;
};

TEST_F(TerminalOnPty, KeysArriveAsPcKeyboardBytes) {
  open_console();
  type("\x1bOPa\xc3\xa9\x1b[6~\r");
  // F1 and PgDn each become a zero byte and a scan code, and the two UTF-8 bytes of é become the
  // one CP437 byte 0x82: 2 + 1 + 1 + 2 + 1 = 7 bytes.
  EXPECT_EQ(keyboard_after_waiting(7), (std::vector<int>{0, 0x3B, 'a', 0x82, 0, 0x51, 0x0D}));
  con_->keyboard.clear();
  type("\x1b");  // Esc alone is the Esc key once the short delay has passed
  EXPECT_EQ(keyboard_after_waiting(1), std::vector<int>{0x1B});
}

TEST_F(TerminalOnPty, EscapeDelayComesFromEscdelay) {
  // The bytes of PgDn 150 ms apart: one key within ESCDELAY, else Esc and three characters.
  struct Case {
    const char* escdelay;
    std::vector<int> keys;
  };
  // The gap of 150 ms lies between the cases: a limit of 400 joins the bytes into one key, while
  // 30 and the default expire first and leave Esc on its own.
  const Case cases[] = {{"400", {0, 0x51}}, {nullptr, {0x1B, '[', '6', '~'}}, {"30", {0x1B, '[', '6', '~'}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.escdelay ? c.escdelay : "default");
    if (c.escdelay)
      setenv("ESCDELAY", c.escdelay, 1);
    else
      unsetenv("ESCDELAY");
    open_console();
    type("\x1b");
    // Typed from a second thread because this one must already be waiting for events when the rest
    // arrives.
    std::thread rest([this] {
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
      type("[6~");
    });
    std::vector<int> keys;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (keys.size() < c.keys.size() && std::chrono::steady_clock::now() < end) {
      con_->wait_for_event();
      // Esc may be delivered on an earlier wait than the characters after it, so the keys are
      // gathered over several waits.
      keys.insert(keys.end(), con_->keyboard.begin(), con_->keyboard.end());
      con_->keyboard.clear();
    }
    rest.join();
    EXPECT_EQ(keys, c.keys);
  }
}

TEST_F(TerminalOnPty, CtrlCIsAnInterruptRequestNotAKey) {
  console::Console& con = open_console();
  int interrupts = 0;
  con.set_interrupt_handler([&] { ++interrupts; });
  type("\x03");
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (interrupts == 0 && std::chrono::steady_clock::now() < end) con.wait_for_event();
  EXPECT_EQ(interrupts, 1);
  EXPECT_TRUE(con.keyboard.empty());
}

TEST_F(TerminalOnPty, WaitingBlocksUntilTheNextSecond) {
  console::Console& con = open_console();
  const auto start = std::chrono::steady_clock::now();
  int returns = 0;
  while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(1500)) {
    con.wait_for_event();
    ++returns;
  }
  EXPECT_GE(returns, 1);
  // Starting 0.9 s into a second, the waits end after 0.1, 1.1 and 2.1 s, which makes three;
  // starting at 0.2 s they end after 0.8 and 1.8 s, which makes two.
  EXPECT_LE(returns, 3);  // one per second boundary, not a spin
}

TEST_F(TerminalOnPty, DrawsCp437AsUnicodeWithoutTheAlternateCharacterSet) {
  console::Console& con = open_console();
  // These are CP437 codes, not UTF-8. 0x18 and 0x19 are control codes elsewhere but arrows in
  // video memory, and must be drawn as such.
  const char* text = "\xC9\xCD\xBB\x18\x19\xB0\xDB\x82\xE1\xFE";
  for (int i = 0; text[i]; ++i) {
    con.video.ch(2, 10 + i) = static_cast<std::uint8_t>(text[i]);
    con.video.attr(2, 10 + i) = 0x1F;
  }
  con.present(true);
  EXPECT_TRUE(output_shows("╔═╗↑↓░█éß■"));
  // ESC ( 0 and the shift-out byte 0x0E are the two ways to switch to the line-drawing set.
  EXPECT_EQ(output().find("\x1b(0"), std::string::npos);  // no DEC line drawing
  EXPECT_EQ(output().find("\x0e"), std::string::npos);

  // Only changed cells go out again.
  clear_output();
  // Only the cell beside the corner changes, so the corner must not be sent a second time.
  con.video.ch(2, 11) = 'x';
  con.present(true);
  EXPECT_TRUE(output_shows("x"));
  EXPECT_EQ(output().find("╔"), std::string::npos);
}

TEST_F(TerminalOnPty, DelaysEndAtOnceOnCtrlC) {
  console::Console& con = open_console();
  type("\x03");
  const auto start = std::chrono::steady_clock::now();
  // Three full waits would take at least two seconds. Staying under half a second means the
  // request ends the first wait and remains pending for the others, until take_interrupt_request
  // collects it.
  for (int second = 0; second < 3; ++second) con.wait_next_second();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
  EXPECT_TRUE(console::take_interrupt_request());
}

TEST_F(TerminalOnPty, WithoutUtf8LineDrawingAndAsciiStandIns) {
  setenv("LC_ALL", "C", 1);
  console::Console& con = open_console();
  // In the line-drawing set l, q and k are the corner, line and corner; ESC ( B then returns to
  // ASCII, where the arrow, é and the block become ^, e and #.
  const char* text = "\xC9\xCD\xBB\x18\x82\xDB";
  for (int i = 0; text[i]; ++i) con.video.ch(2, 10 + i) = static_cast<std::uint8_t>(text[i]);
  con.present(true);
  // xterm's set has the lines and corners but no solid block.
  EXPECT_TRUE(output_shows("\x1b(0lqk\x1b(B^e#"));
  for (char ch : output()) ASSERT_EQ(static_cast<unsigned char>(ch) & 0x80, 0) << "a byte outside ASCII";
}

TEST_F(TerminalOnPty, SmallTerminalShowsANoticeAndResizeRepaints) {
  console::Console& con = open_console();
  con.video.ch(0, 0) = 0xC9;
  con.present(true);
  ASSERT_TRUE(output_shows("╔"));

  // The pty takes the new size and the terminal is told, as a resize does.
  auto resize_to = [&](unsigned short rows, unsigned short columns) {
    // Cleared first, so that the checks see only what the resize itself draws.
    clear_output();
    winsize size{};
    size.ws_row = rows;
    size.ws_col = columns;
    ASSERT_EQ(::ioctl(master_, TIOCSWINSZ, &size), 0);
    // The kernel signals a size change only to the foreground group of the pty's own session,
    // which this process is not in, so the test raises SIGWINCH itself. The new size is acted on
    // in the wait that follows.
    std::raise(SIGWINCH);
    con.wait_for_event();
  };
  resize_to(20, 60);
  EXPECT_TRUE(output_shows("TALLEX needs a terminal of at least 80 x 25;"));
  EXPECT_TRUE(output_shows("this one is 60 x 20"));

  // Narrower than the first line: its words go on to the next row, none lost.
  resize_to(10, 40);
  // These words fill exactly 40 columns, so "25;" is the first that has to move down.
  EXPECT_TRUE(output_shows("TALLEX needs a terminal of at least 80 x"));
  // "1H" is the end of a cursor move to column 1, so the match proves where the word starts.
  EXPECT_TRUE(output_shows("1H25;"));  // at the start of a row of its own
  EXPECT_TRUE(output_shows("this one is 40 x 10"));

  resize_to(25, 80);
  EXPECT_TRUE(output_shows("╔"));  // the whole screen again, not just what changed
}

TEST_F(TerminalOnPty, ShutdownLeavesTheAlternateScreenOrABlankOne) {
  console::Console& con = open_console();
  con.present(true);
  ASSERT_TRUE(output_shows("\x1b[?1049h"));
  backend_->shutdown(con.video, true);
  EXPECT_TRUE(output_shows("\x1b[?1049l"));
  // The search starts at the sequence that leaves the alternate screen: with true, nothing may
  // clear the user's normal screen after it.
  EXPECT_EQ(output().find("\x1b[2J", output().find("\x1b[?1049l")), std::string::npos);

  console::Console& again = open_console();
  clear_output();
  backend_->shutdown(again.video, false);
  ASSERT_TRUE(output_shows("\x1b[?1049l"));
  // With false the normal screen is homed and cleared as well.
  EXPECT_TRUE(output_shows("\x1b[H\x1b[2J"));
  backend_->shutdown(again.video, false);  // a second shutdown does nothing
}

TEST_F(TerminalOnPty, TerminalsThatCannotShowTheScreenAreRefused) {
  for (const char* type : {"no-such-terminal-type", "dumb"}) {
    SCOPED_TRACE(type);
    try {
      console::make_terminal_backend(slave_, slave_, type);
      ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& e) {
      // The message has to point to --batch, the way to run without a usable screen.
      EXPECT_NE(std::string(e.what()).find("--batch"), std::string::npos) << e.what();
    }
  }
  EXPECT_EQ(output(), "");  // nothing was sent to the terminal
}

TEST_F(TerminalOnPty, WithoutColoursReverseAndBoldStay) {
  // The display stays a colour one everywhere, so the program keeps its
  // colour attributes; only how they are drawn differs.
  struct Case {
    const char* type;
    const char* no_color;
    const char* mono;
    bool colours;
    bool reverse_bar;  // attribute 0x70 as reverse video
    bool bold_key;     // attribute 0x5F (a bright key on the bar) as bold
  };
  // An empty MONO still counts as set, as the last case shows. VT100 has no colours of its own, so
  // it behaves like NO_COLOR.
  const Case cases[] = {
      {"xterm-256color", nullptr, nullptr, true, false, false},
      {"xterm-256color", "1", nullptr, false, true, true},
      {"vt100", nullptr, nullptr, false, true, true},
      {"xterm-256color", nullptr, "", false, true, true},  // MONO: as a monochrome adapter
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.type << (c.no_color ? " NO_COLOR" : "") << (c.mono ? " MONO" : ""));
    if (c.no_color) setenv("NO_COLOR", c.no_color, 1); else unsetenv("NO_COLOR");
    if (c.mono) setenv("MONO", c.mono, 1); else unsetenv("MONO");
    console::Console& con = open_console(c.type);
    // Mode 3 is the PC's 80 x 25 colour text mode.
    EXPECT_EQ(con.video.mode, 3);
    for (int col = 0; col < 10; ++col) {
      con.video.ch(24, col) = static_cast<std::uint8_t>('a' + col);
      // Column 3, the letter d, is the bright key, so the row goes out as abc, a style change, d,
      // another change and efghij.
      con.video.attr(24, col) = col == 3 ? 0x5F : 0x70;
    }
    // Drops what opening the terminal sent, so only the drawing is searched for colour and style
    // sequences.
    clear_output();
    con.present(true);
    ASSERT_TRUE(output_shows("abc"));
    ASSERT_TRUE(output_shows("efghij"));
    const std::string out = output();
    // Everything before abc holds the bar's style; the stretch between abc and efghij holds the
    // key's style and its d.
    const std::string bar = out.substr(0, out.find("abc"));
    const std::string key = out.substr(out.find("abc") + 3, out.find("efghij") - out.find("abc") - 3);
    // Matches a lone colour setting such as ESC[37m or ESC[104m, but not ESC[1m or ESC[7m, which
    // are bold and reverse.
    static const std::regex colour_change("\x1b\\[(3|4|9|10)[0-9]m");
    EXPECT_EQ(std::regex_search(out, colour_change), c.colours);
    EXPECT_EQ(bar.find("\x1b[7m") != std::string::npos, c.reverse_bar) << bar;
    EXPECT_EQ(key.find("\x1b[1m") != std::string::npos, c.bold_key) << key;
    EXPECT_NE(key.find('d'), std::string::npos);
  }
  // The environment belongs to the process and the last case leaves MONO set, which would
  // otherwise reach code that runs later.
  unsetenv("NO_COLOR");
  unsetenv("MONO");
}

}  // namespace
