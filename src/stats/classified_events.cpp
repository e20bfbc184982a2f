#include "stats/classified_events.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "stats/log_columns.h"
#include "stats/stats.h"

namespace {

// As copy_date and copy_time (the text up to the line's end, the separators
// put back), byte by byte: for a line that ends within the fields.
template <std::size_t N>
void copy_stamp_field(const char* from, char (&out)[N]) {
  std::size_t i = 0;
  for (; i + 1 < N && from[i] != '\0'; ++i) out[i] = from[i];
  for (; i < N; ++i) out[i] = '\0';
}

// Whether one of the eight bytes is 0.
bool holds_zero_byte(std::uint64_t bytes) {
  return ((bytes - 0x0101010101010101u) & ~bytes & 0x8080808080808080u) != 0;
}

}  // namespace

EventStamp stamp_of(const LogLine& line) {
  static_assert(log_columns::kDateChars == 8 && log_columns::kTimeChars == 5);
  static_assert(log_columns::kTime + 8 <= kLineColumns);
  static_assert(sizeof(EventStamp) == 16 && offsetof(EventStamp, time) == 9);
  // Every event takes a stamp, and most lines run past both fields: they
  // are read eight bytes at a time and the stamp is put together in
  // registers (built byte by byte on the stack, it was read back in words
  // that the processor could not take from the bytes just stored).
  static_assert(sizeof(std::uint64_t[2]) == sizeof(EventStamp));
  std::uint64_t date, time;
  std::memcpy(&date, line.text + log_columns::kDate, 8);
  std::memcpy(&time, line.text + log_columns::kTime, 8);
  EventStamp stamp;
  if (holds_zero_byte(date) || holds_zero_byte(time)) {
    copy_stamp_field(line.text + log_columns::kDate, stamp.date);
    copy_stamp_field(line.text + log_columns::kTime, stamp.time);
    stamp.date[2] = '/';
    stamp.date[5] = '/';
    stamp.time[2] = ':';
    return stamp;
  }
  // Little-endian: byte k of the text is bits 8k to 8k + 7.
  constexpr auto at = [](int k, char c) { return std::uint64_t{static_cast<unsigned char>(c)} << (8 * k); };
  if constexpr (std::endian::native == std::endian::little) {
    date = (date & ~(at(2, '\xff') | at(5, '\xff'))) | at(2, '/') | at(5, '/');
    // After the date's NUL: the time's five characters, ':' third, and its NUL.
    const std::uint64_t words[2] = {date, ((time & 0xffffffffffULL & ~at(2, '\xff')) | at(2, ':')) << 8};
    std::memcpy(&stamp, words, sizeof words);
  } else {
    std::memcpy(stamp.date, &date, 8);
    std::memcpy(stamp.time, &time, 5);
    stamp.date[2] = '/';
    stamp.date[5] = '/';
    stamp.time[2] = ':';
  }
  return stamp;
}

void describe_file_event(FileEvent& e, const Stats& s, const LogLine& line, int slot, Direction dir,
                         char (&file)[kFileEventChars + 1]) {
  constexpr int kFileCol = log_columns::kFile;
  static_assert(kFileEventChars == log_columns::kFileChars);
  e.when = stamp_of(line);
  e.direction = dir;
  copy_field(line, kFileCol, kFileEventChars, file);
  e.file = field_text(file);
  e.protocol = s.protocols.names[slot >= 0 && slot < kProtocolSlots ? slot : 0];
}

std::string_view field_text(const char* text) {
  std::string_view view(text);
  while (!view.empty() && view.back() == ' ') view.remove_suffix(1);
  return view;
}
