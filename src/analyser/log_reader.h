// Reads the log as the DOS program's fgets into a 132-byte buffer saw it:
// text mode (CR LF becomes LF, a lone CR stays), at most 131 characters per
// read, a read ending after a line feed. The file is read in large blocks,
// and a piece is handed out where it stands in its block, so a line costs no
// system call, no allocation and no copy.
#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <vector>

#include "stats/log_line.h"

// A piece's text where it stands in the reader's block, valid until the next
// read. At least kLineColumns + 1 bytes from `text` on may be read. The byte
// after the text is a NUL unless the text ends in a line feed or holds
// kReadChars characters; what follows is the input's next bytes.
struct LineView {
  const char* text = nullptr;
  std::size_t length = 0;
  bool has_tab = false;  // a tab among the `length` characters
};

class LogReader {
 public:
  static constexpr std::size_t kBlockBytes = 256 * 1024;
  // Behind the block: room for a view's reads and the line feed search's
  // sixteen-byte loads.
  static constexpr std::size_t kTailBytes = kLineColumns + 1 + 32;

  // Starts reading `file` from its current position; the block buffer is
  // allocated on the first call and kept.
  void attach(std::FILE* file);
  // Reads the next piece and points `out` at its text (a CR LF made a LF in
  // the block). A NUL byte of the input ends the text of its piece (the rest
  // of the piece is consumed, as fgets would). False at end of input (or on
  // a read error) when nothing was read.
  bool next(LineView& out);
  // Whether the input ended by a read error rather than at its end, and why.
  bool read_failed() const { return read_error_ != 0; }
  int read_error() const { return read_error_; }
  // Blocks read so far; lets a caller do cheap work once per block.
  std::size_t blocks_read() const { return blocks_; }
  // Called when a signal cut a read short (a pipe that waits for more, say),
  // before the read is tried again; it may leave by an exception.
  void on_interrupted_read(std::function<void()> callback) { on_interrupted_ = std::move(callback); }

 private:
  // Keeps the unread bytes, reads more behind them; false when nothing came.
  bool fill();

  std::FILE* file_ = nullptr;
  std::vector<char> buffer_;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  std::size_t blocks_ = 0;
  bool at_end_ = false;
  int read_error_ = 0;
  std::function<void()> on_interrupted_;
};
