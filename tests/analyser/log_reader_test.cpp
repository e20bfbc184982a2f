#include "analyser/log_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::vector<std::string> pieces(const std::string& bytes) {
  std::FILE* f = std::tmpfile();
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::rewind(f);
  LogReader reader;
  reader.attach(f);
  std::vector<std::string> out;
  char raw[133] = {};
  while (reader.next(raw)) {
    out.emplace_back(raw);
    std::fill(std::begin(raw), std::end(raw), '\0');
  }
  std::fclose(f);
  return out;
}

using Pieces = std::vector<std::string>;

TEST(LogReader, ReadsAsDosTextModeFgets) {
  const struct {
    const char* name;
    std::string input;
    Pieces expected;
  } cases[] = {
      {"CR LF becomes LF", "one\r\ntwo\r\n", {"one\n", "two\n"}},
      {"LF alone", "a\nb", {"a\n", "b"}},
      {"lone CR stays", "a\rb\r\r\n\r", {"a\rb\r\n", "\r"}},
      {"empty lines", "\r\n\n", {"\n", "\n"}},
      {"empty file", "", {}},
      {"NUL ends the piece's text", std::string("ab\0cd\nef\n", 9), {"ab", "ef\n"}},
      {"NUL first", std::string("\0x\n", 3), {""}},
      {"131 then CR LF", std::string(131, 'x') + "\r\n", {std::string(131, 'x'), "\n"}},
      {"130 then CR LF", std::string(130, 'x') + "\r\n", {std::string(130, 'x') + "\n"}},
      {"200 characters in two reads", std::string(200, 'y') + "\r\nz",
       {std::string(131, 'y'), std::string(69, 'y') + "\n", "z"}},
  };
  for (const auto& c : cases) EXPECT_EQ(pieces(c.input), c.expected) << c.name;
}

TEST(LogReader, CrLfAcrossABlockBoundary) {
  // The CR is the last byte of the first block, its LF the first of the next.
  const std::size_t n = LogReader::kBlockBytes - 1;
  const Pieces got = pieces(std::string(n, 'a') + "\r\nlast\r\n");
  ASSERT_EQ(got.size(), n / 131 + 2);
  EXPECT_EQ(got[got.size() - 2], std::string(n % 131, 'a') + "\n");
  EXPECT_EQ(got.back(), "last\n");
  for (const std::string& p : got) ASSERT_EQ(p.find('\r'), std::string::npos);
}

}  // namespace
