// Report texts: their lines, and golden files to compare them with.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/files.h"

namespace test_support {

// The report with its date and time line replaced, so that goldens hold no clock.
inline std::string mask_stamp(std::string text) {
  const std::string marker = "\r\nTALLEX 2.6 ";
  const std::size_t at = text.find(marker);
  if (at == std::string::npos) return text;
  const std::size_t begin = at + marker.size();
  const std::size_t end = text.find("\r\n", begin);
  if (end == std::string::npos) return text;
  return text.replace(begin, end - begin, "<date and time>");
}

// The lines of a report, CR LF removed; fails the test on a bare LF.
inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::size_t begin = 0;
  while (begin < text.size()) {
    const std::size_t end = text.find("\r\n", begin);
    if (end == std::string::npos) {
      out.push_back(text.substr(begin));
      break;
    }
    out.push_back(text.substr(begin, end - begin));
    begin = end + 2;
  }
  for (const auto& line : out) EXPECT_EQ(line.find('\n'), std::string::npos) << "bare line feed in: " << line;
  return out;
}

// Compares with the golden file; TALLEX_UPDATE_GOLDEN=1 rewrites it.
inline void expect_golden_file(const std::filesystem::path& path, const std::string& actual) {
  if (std::getenv("TALLEX_UPDATE_GOLDEN")) {
    std::ofstream(path, std::ios::binary) << actual;
    return;
  }
  ASSERT_TRUE(std::filesystem::exists(path)) << "missing golden file " << path;
  EXPECT_EQ(read_file(path), actual) << "report differs from " << path;
}

}  // namespace test_support
