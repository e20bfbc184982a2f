#include <cstring>

#include "stats/log_columns.h"
#include "stats/stats.h"

namespace {

constexpr int kProtocolCol = log_columns::kProtocol;
constexpr int kProtocolChars = log_columns::kProtocolChars;

// Whether `prefix` begins `text`, as strncmp over the prefix's length tells it.
bool begins_with(const char* text, const char* prefix) {
  for (; *prefix != '\0'; ++text, ++prefix)
    if (*text != *prefix) return false;
  return true;
}

}  // namespace

int identify_protocol(Stats& s, const LogLine& line) {
  char name[kProtocolChars + 1];
  const auto len = static_cast<std::size_t>(take_field<kProtocolCol>(line, name).trimmed);
  name[len] = '\0';  // without its closing blanks; nothing here reads past the NUL

  if (s.opts.protocol_filter_set && std::strncmp(s.opts.protocol_filter, name, len) != 0) return 0;

  ProtocolTable& p = s.protocols;
  for (int slot = 0; slot < kProtocolSlots; ++slot) {
    // Most slots differ from the name at their first letter.
    const char first = p.names[slot][0];
    if (first != name[0] && first != '\0') continue;
    if (first == '\0') {
      std::memcpy(p.names[slot], name, len + 1);
      // New names take the colours 2 to 7 in turn, after the slot before.
      std::int16_t colour = static_cast<std::int16_t>((slot > 0 ? p.colours[slot - 1] : 0) + 1);
      if (colour > 7) colour = 2;
      s.show(name, s.attr(colour), ProtocolRows[slot], kProtocolNameCol);
      p.colours[slot] = colour;
      return slot;
    }
    // A stored name matches every line name that it begins.
    if (begins_with(name, p.names[slot])) return slot;
  }
  return 0;
}
