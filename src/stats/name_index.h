// An index over a list of unique names (the month's services or dial
// numbers): finds an entry in a probe or two instead of a walk along the
// list. Names compare as strncmp does over their field's width; every entry
// differs from the others, so the entry found is the one the walk would find.
// A name is kept in a field zeroed past its NUL (the store's entries and the
// connection's names are), so two names are the same when their first
// `width` bytes are.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

struct NameIndex {
  static constexpr std::size_t kSlots = 1024;  // a power of two, over twice the lists' 500 entries
  std::array<std::int16_t, kSlots> slots;      // entry + 1, 0 for an empty slot
  int indexed = 0;                             // entries 0 .. indexed-1 are in the index
  static constexpr int kWalkedEntries = 24;    // up to this many the list is walked instead
  NameIndex() { slots.fill(0); }
};

// strncmp(a, b, width) == 0 for names zeroed past their NUL: a compare of
// the fixed widths that the compiler makes a few loads.
inline bool same_name(const char* a, const char* b, std::size_t width) { return std::memcmp(a, b, width) == 0; }

// The first entry among `count` whose name (name_of(entry)) is `name`, or
// -1. The index follows the list: a list that grew or shrank behind its back
// (emptied for a new month, say) is indexed anew first.
template <typename NameOf>
int find_name(NameIndex& index, const char* name, std::size_t width, int count, NameOf name_of);
// Enters the list's new last entry `entry`, named `name` (or, when the index
// is out of step with the list, leaves it to be built at the next look-up).
void index_name(NameIndex& index, const char* name, std::size_t width, int entry);

// ---- implementation ----
std::size_t name_slot(const char* name, std::size_t width);
// Puts `entry` into the first free slot from its name's.
void insert_name(NameIndex& index, const char* name, std::size_t width, int entry);

template <typename NameOf>
int probe_name(const NameIndex& index, const char* name, std::size_t width, NameOf name_of) {
  for (std::size_t slot = name_slot(name, width);; slot = (slot + 1) & (NameIndex::kSlots - 1)) {
    const int entry = index.slots[slot] - 1;
    if (entry < 0) return -1;
    if (same_name(name_of(entry), name, width)) return entry;
  }
}

template <typename NameOf>
int find_name(NameIndex& index, const char* name, std::size_t width, int count, NameOf name_of) {
  // A short list is walked: a few comparisons that mostly stop at the first
  // letter cost less than hashing the name.
  if (count <= NameIndex::kWalkedEntries) {
    if (width < sizeof(std::uint64_t)) {
      for (int entry = 0; entry < count; ++entry)
        if (same_name(name_of(entry), name, width)) return entry;
      return -1;
    }
    // Most entries differ from the name in their first eight bytes: those
    // are compared as one word before the whole width.
    const auto head = [](const char* text) {
      std::uint64_t word;
      std::memcpy(&word, text, sizeof word);
      return word;
    };
    const std::uint64_t name_head = head(name);
    for (int entry = 0; entry < count; ++entry) {
      const char* other = name_of(entry);
      if (head(other) == name_head && same_name(other, name, width)) return entry;
    }
    return -1;
  }
  if (index.indexed != count) {
    index.slots.fill(0);
    for (int entry = 0; entry < count; ++entry)
      // A name already entered keeps its first entry, as the walk would find it.
      if (probe_name(index, name_of(entry), width, name_of) < 0) insert_name(index, name_of(entry), width, entry);
    index.indexed = count;
  }
  return probe_name(index, name, width, name_of);
}
