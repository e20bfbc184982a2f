// F8: a copy of the screen on the printer.
#include <string>

#include "viewer/viewer.h"

void print_screen_to_printer(Viewer& v) {
  console::Printer& printer = v.win.con.printer();
  std::FILE* stream = printer.open();
  if (stream == nullptr) {
    const std::string text = " Cannot Open Printer [" + printer.name() + "] ";
    msg_box(v.win, text.c_str());
    return;
  }
  print_screen(v.win, stream, PrintTarget::Printer);
  printer.close(stream);
}
