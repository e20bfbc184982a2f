// A framed window on the real terminal that shows the codes of the keys
// typed, with the clock running, until Esc. Driven by tests/e2e/terminal_keys.sh.
//   screen_demo        restore the screen at the end
//   screen_demo -V     leave a blank screen behind
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <string>

#include "console/console.h"
#include "console/terminal.h"
#include "winlib/winlib.h"

int main(int argc, char** argv) {
  const bool no_restore = argc > 1 && std::strcmp(argv[1], "-V") == 0;
  console::install_interrupt_signals();
  std::unique_ptr<console::Backend> backend;
  try {
    backend = console::make_terminal_backend();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "screen_demo: %s\n", e.what());
    return 1;
  }
  console::SystemClock clock;
  console::ToneSpeaker speaker;  // silent
  console::FilePrinter printer("/dev/null");
  console::Console con(*backend, clock, speaker, printer);
  con.set_interrupt_handler([] { throw console::ProgramExit{3}; });

  WinLib w(con);
  int status = 0;
  std::string typed;
  try {
    screen_startup(w);
    w.display_kind = w.startup.mode == 7 ? kDisplayMono : kDisplayColour;
    const WindowHandle h = win_open_at(w, 2, 5, 10, 50, w.display_kind == kDisplayMono ? 0x07 : 0x1F);
    win_print(w, h, " Screen demo ", 0x1E, -1, 2);
    win_print(w, h, "Type keys; Esc ends.", 0x1F, 1, 2);
    win_print(w, h, "\xDB\xB2\xB1\xB0 \x18\x19 \x82\xE1", 0x1F, 7, 2);
    for (;;) {
      const KeyCode key = kbd_wait(w);
      if (key == kKeyEsc) break;
      char code[8];
      std::snprintf(code, sizeof code, "%X ", static_cast<unsigned>(key));
      typed += code;
      if (typed.size() > 44) typed.erase(0, typed.size() - 44);
      win_print(w, h, ("Keys: " + typed).c_str(), 0x1F, 3, 2);
    }
    win_close(w, h, 0);
    screen_shutdown(w, no_restore);
  } catch (const console::ProgramExit& exit) {
    status = exit.status;
  }
  backend->shutdown(con.video, !no_restore);
  std::printf("screen_demo ended: %s\n", typed.c_str());
  return status;
}
