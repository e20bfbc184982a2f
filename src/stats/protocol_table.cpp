#include <cstring>

#include "stats/store.h"

namespace {

// The two blanks inside three of the names belong to them.
constexpr const char* kBuiltinNames[kProtocolSlots] = {
    "Unknown", "WXMODEM", "XMODEM  crc",  "XMODEM  chk",  "YMODEM  crc", "CISB", "QuickB", "KERMIT",
    "Super KERMIT", "Batch YMODEM", "Batch YMO-G", "ZMODEM", "", "", "", "",
};

}  // namespace

ProtocolTable::ProtocolTable() {
  for (int slot = 0; slot < kProtocolSlots; ++slot) {
    std::strncpy(names[slot], kBuiltinNames[slot], sizeof names[slot] - 1);
    colours[slot] = kBuiltinProtocolColours[slot];
  }
}
