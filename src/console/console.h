// The PC that TALLEX was written for: text video memory, the BIOS video state,
// the keyboard buffer, the clock, the speaker ports and the printer.
// Everything above this folder reaches the machine only through Console.
#pragma once

#include <array>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace console {

inline constexpr int kRows = 25;
inline constexpr int kCols = 80;
inline constexpr int kCells = kRows * kCols;
inline constexpr int kVideoBytes = kCells * 2;

// Video memory (character byte then attribute byte per cell, row-major) and
// what the BIOS video services read and set.
struct VideoState {
  VideoState();
  std::array<std::uint8_t, kVideoBytes> memory;
  std::uint8_t mode = 3;          // 3 colour text, 7 monochrome text
  std::uint8_t page = 0;          // active display page
  std::uint8_t cursor_row = 0;    // row 26 hides the cursor below the screen
  std::uint8_t cursor_col = 0;
  std::uint8_t cursor_start = 6;  // cursor scan lines
  std::uint8_t cursor_end = 7;
  std::uint8_t border = 0;        // background/border palette register 0

  std::uint8_t& ch(int row, int col) { return memory[static_cast<std::size_t>((row * kCols + col) * 2)]; }
  std::uint8_t& attr(int row, int col) { return memory[static_cast<std::size_t>((row * kCols + col) * 2 + 1)]; }
  // Mode change as the BIOS does it: every cell becomes a blank in attribute 7.
  void set_mode(std::uint8_t new_mode);
};

// Calendar time in whole seconds and its local broken-down form.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::int64_t now() = 0;
  virtual std::tm local(std::int64_t t) = 0;
  // Sleeps until the next whole second of now() begins (used by delays).
  virtual void wait_next_second() = 0;
};

class SystemClock final : public Clock {
 public:
  std::int64_t now() override;
  std::tm local(std::int64_t t) override;
  void wait_next_second() override;
};

// A clock for tests: time stands still until advanced; waiting advances it.
// local() breaks the time down as UTC so results do not depend on TZ.
class FakeClock final : public Clock {
 public:
  explicit FakeClock(std::int64_t start = 0) : t_(start) {}
  std::int64_t now() override { return t_; }
  std::tm local(std::int64_t t) override;
  void wait_next_second() override { ++t_; }
  void set(std::int64_t t) { t_ = t; }
  void advance(std::int64_t s) { t_ += s; }

 private:
  std::int64_t t_;
};

// The speaker as the PC's I/O ports reach it: timer command port 0x43,
// channel-2 data port 0x42 and system control port B (0x61).
class Speaker {
 public:
  virtual ~Speaker() = default;
  virtual void port_out(std::uint16_t port, std::uint8_t value) = 0;
  virtual std::uint8_t port_in(std::uint16_t port) = 0;
};

// Decodes the port writes into a divisor and a gate and keeps the port B value;
// tone() hears every change (divisor 0 or gate off means silence).
class ToneSpeaker : public Speaker {
 public:
  void port_out(std::uint16_t port, std::uint8_t value) override;
  std::uint8_t port_in(std::uint16_t port) override;
  std::uint16_t divisor() const { return divisor_; }
  bool sounding() const { return (port_b_ & 3) == 3; }

 protected:
  virtual void tone(std::uint32_t hz) { (void)hz; }

 private:
  std::uint8_t port_b_ = 0x30;
  std::uint16_t divisor_ = 0;
  std::uint16_t latch_ = 0;
  bool want_high_ = false;
};

// Silent everywhere; keeps every write for tests.
class RecordingSpeaker final : public ToneSpeaker {
 public:
  struct Write {
    std::uint16_t port;
    std::uint8_t value;
    bool operator==(const Write&) const = default;
  };
  void port_out(std::uint16_t port, std::uint8_t value) override;
  std::vector<Write> writes;
};

// Sounds through the console tone ioctl on a Linux virtual console, silent elsewhere.
class ConsoleSpeaker final : public ToneSpeaker {
 public:
  ConsoleSpeaker();
  ~ConsoleSpeaker() override;

 protected:
  void tone(std::uint32_t hz) override;

 private:
  int fd_ = -1;
};

// The printer device: a stream appended to the file or device named by
// TALLEX_PRINTER (default tallex.prn in the current directory); never truncated.
// A printer takes code page 437; TALLEX_PRINTER_CHARSET=utf-8 makes a file
// for today's tools instead (CR, LF and form feed stay as they are).
enum class PrinterCharset { Cp437, Utf8 };

class Printer {
 public:
  virtual ~Printer() = default;
  // The open stream, or nullptr when it cannot be opened.
  virtual std::FILE* open() = 0;
  virtual void close(std::FILE* stream) = 0;
  // What the user is told the printer is (the path).
  virtual std::string name() const = 0;
};

class FilePrinter final : public Printer {
 public:
  FilePrinter();  // path from TALLEX_PRINTER or "tallex.prn", charset from TALLEX_PRINTER_CHARSET
  explicit FilePrinter(std::string path, PrinterCharset charset = PrinterCharset::Cp437)
      : path_(std::move(path)), charset_(charset) {}
  std::FILE* open() override;
  void close(std::FILE* stream) override;
  std::string name() const override { return path_; }

 private:
  std::string path_;
  PrinterCharset charset_ = PrinterCharset::Cp437;
};

class Console;
bool interrupt_pending();

// Where the screen is shown and the keys come from.
class Backend {
 public:
  virtual ~Backend() = default;
  // Moves input that has arrived into the keyboard buffer; never blocks.
  // Called on every keyboard-ready test while the buffer is empty, so it
  // must keep its own pace (no system call on most calls).
  virtual void pump(Console& con) = 0;
  // Blocks until input may have arrived or the next whole second begins.
  virtual void wait(Console& con) = 0;
  // Moves input that has arrived into the keyboard buffer now, whatever the
  // pace of pump (the log keeps the run waiting meanwhile).
  virtual void take_input_now(Console& con) { pump(con); }
  // Sleeps until the next whole second begins (a delay); a terminal also
  // takes in the keys meanwhile, so that an interrupt ends the sleep at once.
  virtual void wait_next_second(Console& con);
  // Shows video memory; without `force` at a bounded rate.
  virtual void present(const VideoState& video, bool force) = 0;
  // Called before every key is taken from the keyboard buffer.
  virtual void before_key_read(const VideoState& video) { (void)video; }
  // Whether before_key_read (or a frame due at a key read) shows or records
  // the screen; a back end that does not say so is taken to.
  virtual bool observes_key_reads() const { return true; }
  // The video mode found at start: 3, colour text (a terminal without
  // colours shows the colour attributes its own way); tests may ask for 7.
  virtual std::uint8_t start_mode() const { return 3; }
  // Whether clock_tick draws the time (never in batch runs).
  virtual bool shows_clock() const { return true; }
  virtual void beep() {}
  // Ends the session; `restore_screen` false leaves a blank screen behind.
  virtual void shutdown(const VideoState& video, bool restore_screen) {
    (void)video;
    (void)restore_screen;
  }
};

class Console {
 public:
  Console(Backend& backend, Clock& clock, Speaker& speaker, Printer& printer);

  VideoState video;
  // The BIOS keyboard buffer: an ordinary key is its character code, an
  // extended key a 0 byte followed by its scan code.
  std::deque<std::uint8_t> keyboard;
  // Puts a KeyCode into the keyboard buffer as the keyboard would: its
  // character, or 0 and the scan code for an extended key (0x100 and up).
  void type_key(std::int16_t code);

  Backend& backend() { return backend_; }
  Clock& clock() { return clock_; }
  Speaker& speaker() { return speaker_; }
  Printer& printer() { return printer_; }

  // The keyboard-ready test: cheap enough to run once per log line (inline:
  // it is asked before every line).
  bool key_waiting() {
    if (keyboard.empty()) backend_.pump(*this);
    if (interrupt_pending()) check_interrupt();
    return !keyboard.empty();
  }
  // Takes one byte from the keyboard buffer without echo, blocking (and
  // presenting the screen) until there is one.
  std::uint8_t read_byte();
  // The same for a key already in the buffer that nothing observes
  // (key_read_unobserved): no interrupt is handled here, so that one
  // arriving meanwhile is handled at the next check, as one just after it.
  std::uint8_t take_typed_byte();
  // Blocks until a key may be waiting or the next second begins.
  void wait_for_event();
  // While something else keeps the run waiting: the screen is shown and the
  // keys typed meanwhile are taken in (a Ctrl-C among them is requested).
  void while_waiting() {
    present();  // at the bounded rate: a notice in place of the screen is not redrawn each time
    backend_.take_input_now(*this);
  }
  // Sleeps until the next second begins, or an interrupt request arrives.
  void wait_next_second() { backend_.wait_next_second(*this); }
  // Presents at a bounded rate, or at once with `force`.
  void present(bool force = false) {
    flush_held_writes();
    backend_.present(video, force);
  }
  void beep() { backend_.beep(); }

  // Interrupt requests (Ctrl-C, Ctrl-Break, SIGINT, SIGTERM, SIGHUP) are only
  // recorded where they arrive; check_interrupt runs the handler, which does
  // not return (it unwinds with ProgramExit).
  void set_interrupt_handler(std::function<void()> handler) { interrupt_handler_ = std::move(handler); }

  // Screen writes held back above the console (the processing screen's
  // counter cells, so that a log line costs no formatting) are made by
  // `write_held`, which their owner registers here.
  void set_held_writes(std::function<void()> write_held) { write_held_ = std::move(write_held); }
  // Puts every held write into video memory. The one way to them: whatever
  // shows the screen, reads its cells or covers them calls this first
  // (present and key reads here, and in the window library the cell
  // readers, the window stack and the restore at shut-down).
  void flush_held_writes() {
    held_rows_ = 0;  // the owner writes them through the guarded writers
    if (write_held_) write_held_();
  }
  // Screen rows (bit r for row r) where a held write stands in for cells
  // that video memory does not hold yet: a write that touches one of them
  // puts the held writes in place first, so that it lands over them.
  void hold_rows(std::uint32_t rows) { held_rows_ |= rows; }
  void before_writing_rows(std::uint32_t rows) {
    if (held_rows_ & rows) flush_held_writes();
  }
  static constexpr std::uint32_t row_bit(int row) { return row >= 0 && row < kRows ? 1u << row : 0u; }
  // Rows first to last (both on the screen, first <= last).
  static constexpr std::uint32_t row_bits(int first, int last) {
    return ((last + 1 < 32 ? (1u << (last + 1)) : 0u) - 1u) & ~((1u << first) - 1u);
  }
  // Whether the next key read is one nothing observes: its key is already
  // in the buffer whole, no interrupt waits to be handled, the exit path is
  // not running, and the back end neither records nor shows the screen at
  // key reads. What is drawn only until that read is then seen by no one.
  bool key_read_unobserved() const {
    if (keyboard.empty() || (keyboard.front() == 0 && keyboard.size() < 2)) return false;
    return !handling_interrupt_ && !interrupt_pending() && !backend_.observes_key_reads();
  }
  void check_interrupt();
  // The signal of the request the handler runs for (SIGINT for Ctrl-C and
  // Ctrl-Break); 0 before any.
  int interrupt_signal() const { return interrupt_signal_; }

 private:
  Backend& backend_;
  Clock& clock_;
  Speaker& speaker_;
  Printer& printer_;
  std::function<void()> interrupt_handler_;
  std::function<void()> write_held_;
  std::uint32_t held_rows_ = 0;
  bool in_extended_key_ = false;
  bool handling_interrupt_ = false;
  int interrupt_signal_ = 0;
};

// Thrown to leave the program from wherever its exit path runs; main catches it.
struct ProgramExit {
  int status;
};

// Interrupt requests from signals and from the terminal's Ctrl-C. While one
// is pending, later ones are not recorded: the first signal is the one the
// program ends by.
void install_interrupt_signals();                     // SIGINT, SIGTERM, SIGHUP
void request_interrupt(int signal_number = SIGINT);  // async-signal-safe
int take_interrupt_request();                         // its signal once per request, else 0
bool interrupt_pending();

// Text as MS-DOS text mode writes it: every "\n" becomes CR LF.
// Returns false when the stream reports an error.
bool dos_write(std::FILE* stream, const char* text);
bool dos_printf(std::FILE* stream, const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace console
