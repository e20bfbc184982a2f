// The Protocols legend above the File Transfers and Transfer Aborts lists,
// so that the protocol numbers of their rows can be read.
#include <cstdio>

#include "viewer/view_common.h"

void draw_legend(Viewer& v, WindowHandle legend) {
  win_print(v.win, legend, " Protocols ", view::attr(v, 2), -1, 17);
  const ProtocolTable& protocols = v.stats.protocols;
  // Three columns of five slots: 1-5, 6-10, 11-15; slot 0 is never listed.
  for (int group = 0; group < 3; ++group) {
    for (int row = 0; row < 5; ++row) {
      const int slot = 5 * group + row + 1;
      if (protocols.names[slot][0] == '\0') continue;
      char entry[24];
      std::snprintf(entry, sizeof entry, "%02d=%s", slot, protocols.names[slot]);
      const std::int16_t attr = v.stats.mono() ? v.stats.colours.menu : protocols.colours[slot];
      win_print(v.win, legend, entry, attr, static_cast<std::int16_t>(row), static_cast<std::int16_t>(16 * group));
    }
  }
}
