#include "stats/name_index.h"

std::size_t name_slot(const char* name, std::size_t width) {
  std::uint32_t hash = 2166136261u;  // FNV-1a over the compared characters
  for (std::size_t i = 0; i < width && name[i] != '\0'; ++i)
    hash = (hash ^ static_cast<unsigned char>(name[i])) * 16777619u;
  return hash & (NameIndex::kSlots - 1);
}

void index_name(NameIndex& index, const char* name, std::size_t width, int entry) {
  if (index.indexed != entry) {
    // Out of step with the list (it was walked while short, or emptied):
    // the next look-up in the index builds it anew.
    index.indexed = -1;
    return;
  }
  insert_name(index, name, width, entry);
  index.indexed = entry + 1;
}

void insert_name(NameIndex& index, const char* name, std::size_t width, int entry) {
  std::size_t slot = name_slot(name, width);
  while (index.slots[slot] != 0) slot = (slot + 1) & (NameIndex::kSlots - 1);
  index.slots[slot] = static_cast<std::int16_t>(entry + 1);
}
