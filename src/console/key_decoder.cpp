#include "console/key_decoder.h"

#include <algorithm>
#include <cstring>

#include "console/cp437.h"

namespace console {
namespace {

constexpr std::uint8_t kEsc = 0x1B;
constexpr std::int16_t kEnter = 0x0D;
// An unknown control sequence longer than this is garbage, not a key.
constexpr std::size_t kMaxControlSequence = 32;

struct BuiltinSequence {
  const char* bytes;
  std::int16_t code;
};

constexpr std::int16_t ext(int scan) { return static_cast<std::int16_t>(kExtended + scan); }

constexpr BuiltinSequence kBuiltin[] = {
    // F1-F4: vt100, xterm, screen and tmux (SS3), rxvt and PuTTY (CSI n ~),
    // linux console (CSI [ letter, which goes on to F5).
    {"\x1bOP", ext(0x3B)}, {"\x1bOQ", ext(0x3C)}, {"\x1bOR", ext(0x3D)}, {"\x1bOS", ext(0x3E)},
    {"\x1b[11~", ext(0x3B)}, {"\x1b[12~", ext(0x3C)}, {"\x1b[13~", ext(0x3D)}, {"\x1b[14~", ext(0x3E)},
    {"\x1b[[A", ext(0x3B)}, {"\x1b[[B", ext(0x3C)}, {"\x1b[[C", ext(0x3D)}, {"\x1b[[D", ext(0x3E)},
    {"\x1b[[E", ext(0x3F)},
    // F5-F12 (vt220 numbering, which skips 16 and 22).
    {"\x1b[15~", ext(0x3F)}, {"\x1b[17~", ext(0x40)}, {"\x1b[18~", ext(0x41)}, {"\x1b[19~", ext(0x42)},
    {"\x1b[20~", ext(0x43)}, {"\x1b[21~", ext(0x44)}, {"\x1b[23~", ext(0x85)}, {"\x1b[24~", ext(0x86)},
    // Arrows in normal and in application cursor mode.
    {"\x1b[A", ext(0x48)}, {"\x1b[B", ext(0x50)}, {"\x1b[C", ext(0x4D)}, {"\x1b[D", ext(0x4B)},
    {"\x1bOA", ext(0x48)}, {"\x1bOB", ext(0x50)}, {"\x1bOC", ext(0x4D)}, {"\x1bOD", ext(0x4B)},
    // Home and End: xterm (CSI/SS3 H F), vt220, linux, screen and tmux (1~ 4~), rxvt (7~ 8~).
    {"\x1b[H", ext(0x47)}, {"\x1b[F", ext(0x4F)}, {"\x1bOH", ext(0x47)}, {"\x1bOF", ext(0x4F)},
    {"\x1b[1~", ext(0x47)}, {"\x1b[4~", ext(0x4F)}, {"\x1b[7~", ext(0x47)}, {"\x1b[8~", ext(0x4F)},
    {"\x1b[5~", ext(0x49)}, {"\x1b[6~", ext(0x51)},
    {"\x1b[2~", ext(0x52)}, {"\x1b[3~", ext(0x53)},  // Ins, Del
    {"\x1b[Z", ext(0x0F)},                           // Shift-Tab
    {"\x1bOM", kEnter},                              // keypad Enter in application mode
};

bool is_parameter_byte(std::uint8_t b) { return b >= 0x30 && b <= 0x3F; }
bool is_intermediate_byte(std::uint8_t b) { return b >= 0x20 && b <= 0x2F; }
bool is_final_byte(std::uint8_t b) { return b >= 0x40 && b <= 0x7E; }

DecodeStep key(std::int16_t code, std::size_t length) { return {DecodeKind::Key, length, code}; }
DecodeStep dropped(std::size_t length) { return {DecodeKind::Dropped, length, 0}; }
DecodeStep unfinished(std::size_t size, bool input_paused) {
  return input_paused ? dropped(size) : DecodeStep{DecodeKind::NeedMore, 0, 0};
}

// A key with Shift, Alt or Ctrl, as xterm and most terminals since send it:
// CSI 1 ; m letter or CSI n ; m ~, where m - 1 has bit 1 Shift, 2 Alt, 4 Ctrl.
// The PC gives such a key a scan code of its own; Alt wins over Ctrl, Ctrl
// over Shift, as in the keyboard's own translation.
struct ModifiedKey {
  std::uint8_t shift, ctrl, alt;
};
struct ModifiedKeyName {
  char letter;      // final byte of CSI 1 ; m letter, or 0
  int tilde_number;  // n of CSI n ; m ~, or 0
  ModifiedKey scans;
};
constexpr ModifiedKeyName kModifiedKeys[] = {
    {'P', 11, {0x54, 0x5E, 0x68}}, {'Q', 12, {0x55, 0x5F, 0x69}},  // F1 F2
    {'R', 13, {0x56, 0x60, 0x6A}}, {'S', 14, {0x57, 0x61, 0x6B}},  // F3 F4
    {0, 15, {0x58, 0x62, 0x6C}},   {0, 17, {0x59, 0x63, 0x6D}},    // F5 F6
    {0, 18, {0x5A, 0x64, 0x6E}},   {0, 19, {0x5B, 0x65, 0x6F}},    // F7 F8
    {0, 20, {0x5C, 0x66, 0x70}},   {0, 21, {0x5D, 0x67, 0x71}},    // F9 F10
    {0, 23, {0x87, 0x89, 0x8B}},   {0, 24, {0x88, 0x8A, 0x8C}},    // F11 F12
    {'A', 0, {0x48, 0x8D, 0x98}},  {'B', 0, {0x50, 0x91, 0xA0}},   // Up Down
    {'D', 0, {0x4B, 0x73, 0x9B}},  {'C', 0, {0x4D, 0x74, 0x9D}},   // Left Right
    {'H', 1, {0x47, 0x77, 0x97}},  {'F', 4, {0x4F, 0x75, 0x9F}},   // Home End
    {0, 5, {0x49, 0x84, 0x99}},    {0, 6, {0x51, 0x76, 0xA1}},     // PgUp PgDn
    {0, 2, {0x52, 0x92, 0xA2}},    {0, 3, {0x53, 0x93, 0xA3}},     // Ins Del
};

// The scan code of a whole CSI sequence data[0..length) that names a key with
// modifiers, or 0.
std::uint8_t modified_key_scan(const std::uint8_t* data, std::size_t length) {
  int numbers[2] = {0, 0};
  int count = 0;
  for (std::size_t i = 2; i + 1 < length; ++i) {
    if (data[i] == ';' && count == 0) {
      count = 1;
    } else if (data[i] >= '0' && data[i] <= '9' && numbers[count] < 100) {
      numbers[count] = numbers[count] * 10 + (data[i] - '0');
    } else {
      return 0;
    }
  }
  const int modifiers = numbers[1] - 1;
  if (count != 1 || modifiers < 1 || modifiers > 7) return 0;
  const std::uint8_t final_byte = data[length - 1];
  for (const ModifiedKeyName& k : kModifiedKeys) {
    const bool named = final_byte == '~' ? k.tilde_number != 0 && numbers[0] == k.tilde_number
                                         : k.letter != 0 && final_byte == k.letter && numbers[0] == 1;
    if (!named) continue;
    if (modifiers & 2) return k.scans.alt;
    if (modifiers & 4) return k.scans.ctrl;
    return k.scans.shift;
  }
  return 0;
}

// The extent of a CSI (ESC [) or SS3 (ESC O) sequence that the table does not know.
DecodeStep skip_control_sequence(const std::uint8_t* data, std::size_t size, bool input_paused) {
  std::size_t i = 2;
  if (data[1] == '[' && size > 2 && data[2] == '[') {  // linux console: ESC [ [ letter
    if (size == 3) return unfinished(size, input_paused);
    return dropped(is_final_byte(data[3]) ? 4 : 3);
  }
  // Bounded, so that a split read ends it where a whole one does.
  const std::size_t limit = std::min(size, kMaxControlSequence);
  while (i < limit && is_parameter_byte(data[i])) ++i;
  if (data[1] == '[')
    while (i < limit && is_intermediate_byte(data[i])) ++i;
  if (i == kMaxControlSequence) return dropped(i);
  if (i == size) return unfinished(size, input_paused);
  if (!is_final_byte(data[i])) return dropped(i);  // that byte is decoded anew
  if (data[1] == '[')
    if (const std::uint8_t scan = modified_key_scan(data, i + 1)) return key(ext(scan), i + 1);
  return dropped(i + 1);
}

DecodeStep decode_escape(const KeyTable& table, const std::uint8_t* data, std::size_t size, bool input_paused) {
  if (size == 1) return input_paused ? key(kEsc, 1) : DecodeStep{DecodeKind::NeedMore, 0, 0};
  const bool control_sequence = data[1] == '[' || data[1] == 'O';
  // ESC before anything else (Alt with a key, or Esc typed just before it).
  if (!control_sequence && !table.second_byte_known(data[1])) return key(kEsc, 1);
  const KeyTable::Entry* best = nullptr;
  bool could_grow = false;
  for (const KeyTable::Entry& e : table) {
    const std::size_t n = std::min<std::size_t>(e.length, size);
    if (std::memcmp(e.bytes.data(), data, n) != 0) continue;
    if (e.length <= size) {
      if (!best || e.length > best->length) best = &e;
    } else {
      could_grow = true;
    }
  }
  if (best) return key(best->code, best->length);
  if (could_grow && !input_paused) return {DecodeKind::NeedMore, 0, 0};
  if (control_sequence) return skip_control_sequence(data, size, input_paused);
  return key(kEsc, 1);
}

DecodeStep decode_utf8(const std::uint8_t* data, std::size_t size, bool input_paused) {
  const std::uint8_t lead = data[0];
  std::size_t more = 0;
  char32_t cp = 0;
  char32_t smallest = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    more = 1, cp = lead & 0x1Fu, smallest = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    more = 2, cp = lead & 0x0Fu, smallest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    more = 3, cp = lead & 0x07u, smallest = 0x10000;
  } else {
    return dropped(1);
  }
  for (std::size_t k = 1; k <= more; ++k) {
    if (k >= size) return unfinished(size, input_paused);
    if ((data[k] & 0xC0) != 0x80) return dropped(k);
    cp = (cp << 6) | (data[k] & 0x3Fu);
  }
  const std::size_t length = more + 1;
  if (cp < smallest || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return dropped(length);
  // Only the upper half: a typed arrow or smiley is no control character.
  const auto byte = unicode_to_cp437(cp);
  if (byte && *byte >= 0x80) return key(*byte, length);
  return dropped(length);
}

}  // namespace

KeyTable::KeyTable() {
  for (const BuiltinSequence& s : kBuiltin) add(s.bytes, s.code);
}

bool KeyTable::add(const char* bytes, std::int16_t code) {
  if (!bytes) return false;
  const std::size_t length = std::strlen(bytes);
  if (length < 3 || length > kMaxLength || static_cast<std::uint8_t>(bytes[0]) != kEsc) return false;
  for (const Entry& e : *this)
    if (e.length == length && std::memcmp(e.bytes.data(), bytes, length) == 0) return false;
  if (count_ == kCapacity) return false;
  Entry& e = entries_[count_++];
  std::memcpy(e.bytes.data(), bytes, length);
  e.length = static_cast<std::uint8_t>(length);
  e.code = code;
  second_bytes_[e.bytes[1]] = true;
  return true;
}

DecodeStep decode_key(const KeyTable& table, const std::uint8_t* data, std::size_t size, bool input_paused) {
  if (size == 0) return {DecodeKind::NeedMore, 0, 0};
  const std::uint8_t b = data[0];
  if (b == kEsc) return decode_escape(table, data, size, input_paused);
  if (b == 0x03 || b == 0x1C) return {DecodeKind::Interrupt, 1, 0};
  if (b == 0x1A) return {DecodeKind::Suspend, 1, 0};
  if (b == 0x0D || b == 0x0A) return key(kEnter, 1);
  if (b == 0x7F) return key(0x08, 1);  // the Backspace key of most terminals
  if (b == 0x00) return dropped(1);    // would pose as the start of an extended key
  if (b < 0x80) return key(b, 1);
  return decode_utf8(data, size, input_paused);
}

void push_key(std::deque<std::uint8_t>& keyboard, std::int16_t code) {
  if (code >= kExtended) {
    keyboard.push_back(0);
    keyboard.push_back(static_cast<std::uint8_t>(code - kExtended));
  } else {
    keyboard.push_back(static_cast<std::uint8_t>(code));
  }
}

KeyDecoder::Requests KeyDecoder::feed(const std::uint8_t* data, std::size_t size, std::deque<std::uint8_t>& keyboard) {
  Requests requests;
  while (size > 0) {
    const std::size_t room = pending_.size() - pending_size_;
    const std::size_t n = std::min(room, size);
    std::memcpy(pending_.data() + pending_size_, data, n);
    pending_size_ += n;
    data += n;
    size -= n;
    const Requests more = decode_pending(keyboard, false);
    requests.interrupts += more.interrupts;
    requests.suspends += more.suspends;
  }
  return requests;
}

KeyDecoder::Requests KeyDecoder::flush(std::deque<std::uint8_t>& keyboard) { return decode_pending(keyboard, true); }

KeyDecoder::Requests KeyDecoder::decode_pending(std::deque<std::uint8_t>& keyboard, bool input_paused) {
  Requests requests;
  std::size_t i = 0;
  while (i < pending_size_) {
    const DecodeStep step = decode_key(table_, pending_.data() + i, pending_size_ - i, input_paused);
    if (step.kind == DecodeKind::NeedMore) break;
    if (step.kind == DecodeKind::Key) push_key(keyboard, step.code);
    if (step.kind == DecodeKind::Interrupt) ++requests.interrupts;
    if (step.kind == DecodeKind::Suspend) ++requests.suspends;
    i += step.length;
  }
  std::size_t rest = pending_size_ - i;
  if (rest == pending_.size()) rest = 0;  // cannot happen: every unfinished sequence is short
  std::memmove(pending_.data(), pending_.data() + i, rest);
  pending_size_ = rest;
  return requests;
}

}  // namespace console
