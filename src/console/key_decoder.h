// Turns the bytes a terminal sends for keys into the PC keyboard buffer's
// bytes: an ordinary key is its CP437 code, an extended key 0 then its scan
// code. The decoding itself is a pure function over a byte range; KeyDecoder
// only keeps the bytes of a sequence that a read has split.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>

namespace console {

// Extended keys as KeyCode values (0x100 + scan code).
inline constexpr std::int16_t kExtended = 0x100;

// The escape sequences that name keys: the usual ones of xterm, vt100/vt220,
// the linux console, rxvt, screen and tmux, plus any that the terminal's
// own description adds.
class KeyTable {
 public:
  static constexpr std::size_t kMaxLength = 15;
  static constexpr std::size_t kCapacity = 96;

  KeyTable();  // holds the built-in sequences
  // Adds a sequence (an ESC and at least two more bytes, at most kMaxLength
  // bytes); false when it is not one or the table is full. A sequence that
  // is already known keeps its first meaning.
  bool add(const char* bytes, std::int16_t code);

  struct Entry {
    std::array<std::uint8_t, kMaxLength> bytes{};
    std::uint8_t length = 0;
    std::int16_t code = 0;
  };
  const Entry* begin() const { return entries_.data(); }
  const Entry* end() const { return entries_.data() + count_; }
  // Whether some sequence has this byte after its ESC.
  bool second_byte_known(std::uint8_t b) const { return second_bytes_[b]; }

 private:
  std::array<Entry, kCapacity> entries_{};
  std::size_t count_ = 0;
  std::array<bool, 256> second_bytes_{};
};

enum class DecodeKind : std::uint8_t {
  Key,        // `code` is a KeyCode
  Interrupt,  // Ctrl-C or Ctrl-Break (sent as Ctrl-\)
  Suspend,    // Ctrl-Z: stop the program as a shell's job
  Dropped,    // bytes that are no key: an unknown sequence, invalid UTF-8, a
              // character that CP437 lacks
  NeedMore,   // the bytes begin a sequence that has not fully arrived
};

struct DecodeStep {
  DecodeKind kind = DecodeKind::Dropped;
  std::size_t length = 0;  // bytes used (0 with NeedMore)
  std::int16_t code = 0;
};

// Decodes the first key of data[0..size) (size > 0). With `input_paused`
// (no further byte arrived within the escape delay) nothing is left waiting:
// a lone ESC is the Esc key and an unfinished sequence is dropped.
DecodeStep decode_key(const KeyTable& table, const std::uint8_t* data, std::size_t size, bool input_paused);

// Appends a KeyCode to the keyboard buffer as the PC stores it.
void push_key(std::deque<std::uint8_t>& keyboard, std::int16_t code);

// Holds the unfinished tail of the bytes read so far.
class KeyDecoder {
 public:
  explicit KeyDecoder(const KeyTable& table) : table_(table) {}

  // What the bytes asked for besides keys.
  struct Requests {
    int interrupts = 0;
    int suspends = 0;
  };
  // Decodes what can be decoded into the keyboard buffer.
  Requests feed(const std::uint8_t* data, std::size_t size, std::deque<std::uint8_t>& keyboard);
  // The escape delay has passed without a further byte: settles the tail.
  Requests flush(std::deque<std::uint8_t>& keyboard);
  bool pending() const { return pending_size_ != 0; }
  // A lone ESC waits for a short delay only; a started sequence a little longer.
  bool pending_lone_escape() const { return pending_size_ == 1; }

 private:
  Requests decode_pending(std::deque<std::uint8_t>& keyboard, bool input_paused);

  const KeyTable& table_;
  std::array<std::uint8_t, 64> pending_{};
  std::size_t pending_size_ = 0;
};

}  // namespace console
