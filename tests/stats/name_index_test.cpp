// The name index finds what a walk along the list finds.
#include "stats/name_index.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Names kept as the store keeps them: in fields zeroed past their NUL.
struct Field {
  std::array<char, 21> text{};
  explicit Field(const std::string& name) { std::strncpy(text.data(), name.c_str(), text.size() - 1); }
};

struct List {
  std::vector<Field> names;
  NameIndex index;
  int count = 0;
  static constexpr std::size_t kWidth = 20;

  const char* at(int i) const { return names[static_cast<std::size_t>(i)].text.data(); }
  int walk(const char* name) const {
    for (int i = 0; i < count; ++i)
      if (std::strncmp(at(i), name, kWidth) == 0) return i;
    return -1;
  }
  int find(const std::string& name) {
    const Field probe(name);
    return find_name(index, probe.text.data(), kWidth, count, [this](int i) { return at(i); });
  }
  // As the handlers add a name: look it up, append it when it is new.
  int add(const std::string& name) {
    const int found = find(name);
    if (found >= 0) return found;
    names.resize(static_cast<std::size_t>(count), Field(""));
    names.emplace_back(name);
    index_name(index, names.back().text.data(), kWidth, count);
    return count++;
  }
};

TEST(NameIndex, FindsTheEntryTheWalkFinds) {
  List l;
  // Enough names to share slots, and names alike in their first 20 characters.
  for (int i = 0; i < 500; ++i) l.add("SERVICE " + std::to_string(i * 7919 % 1000));
  l.add("ABCDEFGHIJKLMNOPQRST one");
  EXPECT_EQ(l.add("ABCDEFGHIJKLMNOPQRST two"), l.count - 1);  // the same name over the field's width
  for (const std::string probe : {"SERVICE 0", "SERVICE 7919", "SERVICE 919", "SERVICE 1", "ABCDEFGHIJKLMNOPQRST",
                                  "ABCDEFGHIJKLMNOPQRSTxyz", "", "SERVICE"})
    EXPECT_EQ(l.find(probe), l.walk(Field(probe).text.data())) << probe;
}

TEST(NameIndex, AShortListWalkedFindsWhatTheWalkFinds) {
  List l;
  // Fewer names than are ever indexed: alike in their first eight
  // characters, shorter than eight, and empty.
  for (const std::string name : {"1-800-555-0171", "1-800-555-0143", "BIX", "", "1-800-55", "1-800-555", "GEnie"})
    l.add(name);
  ASSERT_LE(l.count, NameIndex::kWalkedEntries);
  for (const std::string probe : {"1-800-555-0171", "1-800-555-0143", "1-800-555-0199", "1-800-55", "1-800-555", "BIX",
                                  "BIXBY", "", "GEnie", "1"})
    EXPECT_EQ(l.find(probe), l.walk(Field(probe).text.data())) << probe;
}

TEST(NameIndex, FollowsAListThatChangedBehindItsBack) {
  List l;
  l.add("CompuServe");
  l.add("GEnie");
  l.count = 0;  // emptied for a new month
  EXPECT_EQ(l.find("GEnie"), -1);
  EXPECT_EQ(l.add("BIX"), 0);
  EXPECT_EQ(l.add("GEnie"), 1);
  // Entries put in without the index, one of them twice: the first is found.
  l.names = {Field("BIX"), Field("GEnie"), Field("Local"), Field("Local")};
  l.count = 4;
  EXPECT_EQ(l.find("Local"), 2);
  EXPECT_EQ(l.find("BIX"), 0);
  EXPECT_EQ(l.find("Other"), -1);
}

// Month after month the list starts short (walked) and grows long (indexed):
// what the index kept of earlier months must not fill it or be found.
TEST(NameIndex, StartsAgainWithEveryEmptiedList) {
  List l;
  for (int month = 0; month < 12; ++month) {
    l.count = 0;
    for (int i = 0; i < 120; ++i) ASSERT_EQ(l.add("M" + std::to_string(month) + " N" + std::to_string(i)), i);
    EXPECT_EQ(l.find("M" + std::to_string(month) + " N7"), 7);
    EXPECT_EQ(l.find("M" + std::to_string(month - 1) + " N7"), -1);
  }
}

}  // namespace
