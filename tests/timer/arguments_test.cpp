/*
 * Pins down how argument text becomes a number, a listed rate, a protocol name or a cleaned field,
 * edge cases included.
 */
#include "timer/arguments.h"

#include <gtest/gtest.h>

namespace {

TEST(LeadingDecimal, ReadsLikeAtoiWithoutOverflow) {
  struct Case {
    const char* text;
    std::int32_t value;
  };
  // Reading stops at the first character that is no digit, so 14.4 gives 14, and values out of
  // range stick at the 32-bit limits.
  const Case cases[] = {
      {"2400", 2400},
      {"  9600", 9600},
      {"\t+300", 300},
      {"-2400", -2400},
      {"2400bps", 2400},
      {"14.4", 14},
      {"bps", 0},
      {"", 0},
      {"-", 0},
      {"2147483647", 2147483647},
      {"99999999999999999999", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"-99999999999999999999", -2147483647 - 1},
  };
  for (const Case& c : cases) EXPECT_EQ(leading_decimal(c.text), c.value) << '"' << c.text << '"';
}

TEST(ModemRate, OnlyTheFiveClassicRatesAreListed) {
  for (std::int32_t rate : {300, 1200, 2400, 4800, 9600}) EXPECT_TRUE(is_listed_modem_rate(rate)) << rate;
  // The match is exact: neither a rate between two listed ones nor a negated one passes.
  for (std::int32_t rate : {0, 2000, 14400, -2400}) EXPECT_FALSE(is_listed_modem_rate(rate)) << rate;
}

TEST(ProtocolName, FirstTwentyCharactersUpperCased) {
  EXPECT_EQ(protocol_name("zmodem-8k"), "ZMODEM-8K");
  EXPECT_EQ(protocol_name("abcdefghijklmnopqrstuvwxy"), "ABCDEFGHIJKLMNOPQRST");
  EXPECT_EQ(protocol_name(""), "");
  // Only a to z change: other bytes (here UTF-8 for "é") pass through.
  EXPECT_EQ(upper_case_ascii("c:\\dl\\caf\xc3\xa9-1.zip"), "C:\\DL\\CAF\xc3\xa9-1.ZIP");
}

TEST(ControlBytes, BelowBlankAndDeleteBecomeUnderscores) {
  // Bytes from 0x80 up must stay, though they are negative where char is signed and would then
  // compare as below blank.
  std::string field = "\x01\x1f \x7e\x7f\x80\xc3\xa9\r\n";
  EXPECT_TRUE(replace_control_bytes(field));
  EXPECT_EQ(field, "__ ~_\x80\xc3\xa9__");
  std::string clean = "X.ZIP ~";
  // The result tells whether anything was replaced.
  EXPECT_FALSE(replace_control_bytes(clean));
  EXPECT_EQ(clean, "X.ZIP ~");
}

}  // namespace
