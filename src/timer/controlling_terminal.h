// XFERCLOK's controlling terminal while its command runs. The command gets a
// process group of its own (so that a signal can be passed to all of it);
// when XFERCLOK holds the terminal, that group is given the terminal, so the
// command can read it and gets the keys' signals, and XFERCLOK takes it back
// afterwards and puts back the modes it had, however the command ended.
#pragma once

#include <sys/types.h>
#include <termios.h>

class ControllingTerminal {
 public:
  ControllingTerminal();  // notes whether XFERCLOK holds the terminal, and its modes
  ~ControllingTerminal();
  ControllingTerminal(const ControllingTerminal&) = delete;
  ControllingTerminal& operator=(const ControllingTerminal&) = delete;

  // Hands the terminal to `group` when XFERCLOK holds it now. The caller
  // keeps SIGTTOU blocked, since take_back runs from the background.
  void give_to(pid_t group);
  void take_back();
  // The modes of the start, when XFERCLOK held the terminal then.
  void restore_modes();

 private:
  int fd_ = -1;
  bool held_at_start_ = false;
  pid_t given_to_ = 0;
  termios modes_{};
};
