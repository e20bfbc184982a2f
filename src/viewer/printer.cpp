// F8: a copy of the screen on the printer.
#include <cerrno>
#include <cstring>
#include <string>

#include "viewer/viewer.h"
#include "winlib/print_screen.h"

void print_screen_to_printer(Viewer& v) {
  console::Printer& printer = v.win.con.printer();
  std::FILE* stream = printer.open();
  if (stream == nullptr) {
    if (v.win.report_failure) v.win.report_failure("tallex: cannot open printer " + printer.name() + ": " + std::strerror(errno));
    const std::string text = " Cannot Open Printer [" + printer.name() + "] ";
    msg_box(v.win, text.c_str());
    return;
  }
  const bool printed = print_screen(v.win, stream, PrintTarget::Printer);
  printer.close(stream);
  if (!printed) {
    // The copy did not reach the printer: say so rather than nothing.
    if (v.win.report_failure) v.win.report_failure("tallex: cannot write printer " + printer.name());
    const std::string text = " Cannot Write Printer [" + printer.name() + "] ";
    msg_box(v.win, text.c_str());
  }
}
