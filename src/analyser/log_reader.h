// Reads the log as the DOS program's fgets into a 132-byte buffer saw it:
// text mode (CR LF becomes LF, a lone CR stays), at most 131 characters per
// read, a read ending after a line feed. The file is read in large blocks,
// and a piece is handed out where it stands in its block, so a line costs no
// system call, no allocation and no copy. The bytes come from a LogSource;
// its states come through as the reader's steps.
#pragma once

#include <cstddef>
#include <vector>

#include "analyser/log_source.h"
#include "stats/log_line.h"

// A piece's text where it stands in the reader's block, valid until the next
// read. At least kLineColumns + 1 bytes from `text` on may be read. The byte
// after the text is a NUL unless the text ends in a line feed or holds
// kReadChars characters; what follows may be anything.
struct LineView {
  const char* text = nullptr;
  std::size_t length = 0;
  bool has_tab = false;  // a tab among the `length` characters
};

// What the reader's next step found.
enum class ReadStep {
  Line,     // a piece of the log is in the view
  Waiting,  // no whole piece yet and the source has nothing for now: look up, then ask again
  End,      // the log has ended; every piece was handed out
  Failed,   // the log failed after the pieces before the failure: the source's failure() tells why
};

// Blocks for a reader whose pieces are read elsewhere while it reads on
// (ReadAhead): the block its handed-out pieces stand in stays theirs, and
// the unread rest of it moves to the next block instead.
class BlockExchange {
 public:
  virtual ~BlockExchange() = default;
  // The block to read into first.
  virtual char* first_block() = 0;
  // The pieces handed out stand in the block in use; another block to go on in.
  virtual char* next_block() = 0;
};

class LogReader {
 public:
  static constexpr std::size_t kBlockBytes = 256 * 1024;
  // Behind the block: room for a view's reads and the line feed search's
  // sixteen-byte loads.
  static constexpr std::size_t kTailBytes = kLineColumns + 1 + 32;

  // Starts reading `source` (not owned; nullptr reads as an empty log); the
  // block buffer is allocated on the first call and kept.
  void attach(LogSource* source);
  // The same, reading into the blocks `blocks` gives (not owned).
  void attach(LogSource* source, BlockExchange& blocks);
  // Finds the next piece and points `out` at its text (a CR LF made a LF in
  // the block). A NUL byte of the input ends the text of its piece (the rest
  // of the piece is consumed, as fgets would). A piece is handed out as soon
  // as its end is there: a line that has come whole need not wait for more.
  ReadStep next(LineView& out);

 private:
  // Keeps the unread bytes, asks the source for more behind them.
  SourceState fill();

  LogSource* source_ = nullptr;
  BlockExchange* blocks_ = nullptr;  // none: the reader's own block, its rest moved to its start
  std::vector<char> own_;
  char* block_ = nullptr;  // kBlockBytes + kTailBytes
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  SourceState ended_ = SourceState::Data;  // End or Failed once the source has said so
};
