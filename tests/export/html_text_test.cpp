/*
 * Pins the exact strings the page helpers return for figures, axis labels, escaped text and
 * coordinates, so a change in rounding, grouping or units shows up as a differing string.
 */
#include <string>

#include <gtest/gtest.h>

#include "export/html_text.h"

namespace export_test {
namespace {

using html::ValueKind;

TEST(HtmlText, FiguresAreWrittenAsTheReportsWriteThem) {
  struct Case {
    double value;
    ValueKind kind;
    const char* plain;
    const char* with_unit;
  };
  // Out-of-range doubles are held to the 64-bit limits: -1e300 becomes -9223372036854775808
  // seconds, which is 2562047788015215 hours and 1808 seconds, hence 30:08 with one sign in front.
  // For hours, 35820 / 3600 is 9.95, which would round to 10.0, so the decimal is already dropped
  // there.
  const Case cases[] = {
      {999, ValueKind::Count, "999", "999"},
      {1234567, ValueKind::Bytes, "1,234,567", "1,234,567 bytes"},
      {3725, ValueKind::Duration, "1:02:05", "1:02:05"},
      {400000, ValueKind::Duration, "111:06:40", "111:06:40"},
      {-3725, ValueKind::Duration, "-1:02:05", "-1:02:05"},
      {-1e300, ValueKind::Duration, "-2562047788015215:30:08", "-2562047788015215:30:08"},
      {92.5f, ValueKind::Percent, "92.5", "92.5 %"},
      {40000, ValueKind::Cps, "40,000", "40,000 CPS"},
      {308480420, ValueKind::Hours, "85,689", "85,689 h"},  // whole hours past ten
      {35819, ValueKind::Hours, "9.9", "9.9 h"},            // one decimal under ten
      {35820, ValueKind::Hours, "10", "10 h"},
      {0, ValueKind::Hours, "0.0", "0.0 h"},
      {1e300, ValueKind::Bytes, "9,223,372,036,854,775,807", "9,223,372,036,854,775,807 bytes"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(html::format_value(c.value, c.kind), c.plain);
    EXPECT_EQ(html::format_with_unit(c.value, c.kind), c.with_unit);
  }
}

// Steps of 1000 take k, M and G, durations are given in hours, and a trailing .0 is dropped.
TEST(HtmlText, AxisLabelsAreShort) {
  EXPECT_EQ(html::axis_label(0, ValueKind::Bytes), "0");
  EXPECT_EQ(html::axis_label(2000, ValueKind::Count), "2k");
  EXPECT_EQ(html::axis_label(1.5e6, ValueKind::Bytes), "1.5M");
  EXPECT_EQ(html::axis_label(2.5e9, ValueKind::Bytes), "2.5G");
  EXPECT_EQ(html::axis_label(7200, ValueKind::Duration), "2h");
  EXPECT_EQ(html::axis_label(62.5, ValueKind::Percent), "62.5");
}

TEST(HtmlText, EscapingAndCoordinates) {
  EXPECT_EQ(html::escape("a<b>&\"c'"), "a&lt;b&gt;&amp;&quot;c&#39;");
  EXPECT_EQ(html::coord(12.5), "12.5");
  EXPECT_EQ(html::coord(3.14159), "3.14");
  // A tiny negative rounds to plain 0, not -0.
  EXPECT_EQ(html::coord(-0.001), "0");
  EXPECT_EQ(html::coord(100), "100");
}

}  // namespace
}  // namespace export_test
