// The keys of a terminal session: waits for what the terminal sends, decodes
// it into PC keyboard bytes, and settles a sequence that stops half way (an
// Esc alone becomes the Esc key after ESCDELAY). What the session itself must
// act on (Ctrl-C, Ctrl-Z, the signals) is handed back to it.
#pragma once

#include <cstdint>

#include "console/console.h"
#include "console/key_decoder.h"

namespace console {

class TerminalInput {
 public:
  TerminalInput() : decoder_(table_) {}
  TerminalInput(const TerminalInput&) = delete;
  TerminalInput& operator=(const TerminalInput&) = delete;

  // Reads from `fd`; learns the terminal's key strings (terminfo, which must
  // be set up) and the escape delay (ESCDELAY).
  void open(int fd);
  // The terminal has gone: no key can ever come.
  bool closed() const { return closed_; }

  struct Ready {
    bool failed = false;  // a signal cut the poll short
    bool keys = false;
    bool signals = false;
  };
  // One poll of the keys and of `signal_fd` (-1: none), at most `timeout_ms`.
  Ready poll(int signal_fd, int timeout_ms) const;
  // Takes what the terminal sent into the keyboard buffer.
  KeyDecoder::Requests read(Console& con);
  // An unfinished sequence that has waited long enough goes in as it stands.
  KeyDecoder::Requests settle_escape(Console& con, std::int64_t now);
  // `timeout_ms`, or less while unfinished bytes wait for the rest.
  int wait_timeout_ms(int timeout_ms) const;

 private:
  void learn_terminfo_keys();
  // How long the decoder's unfinished bytes may wait for the rest.
  std::int64_t pending_delay() const;

  int fd_ = -1;
  bool closed_ = false;
  KeyTable table_;
  KeyDecoder decoder_;
  std::int64_t last_input_ = 0;  // when the decoder's unfinished bytes arrived
  std::int64_t escape_delay_ = 0;
};

}  // namespace console
