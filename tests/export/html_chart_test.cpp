/*
 * Checks the SVG and HTML text that the chart functions return by reading elements, attributes and
 * titles back out of it with the probe helpers. Expected positions are worked out from the plot's
 * edges and the top tick of the value axis, so a change to the layout must be followed in the
 * constants here. Series hold one value per slot of the axis, and marks are expected in document
 * order: by series for lines, by month or year for bars. The last tests cover empty input and the
 * legends that go with the charts.
 */
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "export/html_chart.h"
#include "svg_probe.h"

namespace export_test {
namespace {

using html::ValueKind;

// The plot of the month charts spans y 40 to 248 and x 76 to 936; on an
// axis short enough to name its months, it ends 16 higher.
constexpr double kPlotTop = 40, kPlotBottom = 248, kNamedMonthsBottom = 232;

html::ChartLabels labels(const std::string& title) { return {"c", title, "month", "bytes"}; }

TEST(HtmlAxisTicks, ReachTheLargestValueInRoundSteps) {
  struct Case {
    double max;
    ValueKind kind;
    std::vector<double> ticks;
  };
  // The last tick is the first round step at or above the maximum: 7 in steps of 2 ends at 8, 95
  // in steps of 25 at 100. Zero and NaN still get an axis from 0 to 1, so that there is a span to
  // scale by.
  const Case cases[] = {
      {0, ValueKind::Count, {0, 1}},
      {3, ValueKind::Count, {0, 1, 2, 3}},  // never half a call
      {7, ValueKind::Count, {0, 2, 4, 6, 8}},
      {95, ValueKind::Count, {0, 25, 50, 75, 100}},
      {1e6, ValueKind::Bytes, {0, 2.5e5, 5e5, 7.5e5, 1e6}},
      {7200, ValueKind::Duration, {0, 3600, 7200}},  // whole hours
      {0.4, ValueKind::Percent, {0, 0.1, 0.2, 0.3, 0.4}},
      {NAN, ValueKind::Count, {0, 1}},
  };
  for (const Case& c : cases) {
    const std::vector<double> ticks = html::axis_ticks(c.max, c.kind);
    // The loop below indexes the expected ticks by the size of the actual ones, so a difference in
    // size has to stop the test here.
    ASSERT_EQ(ticks.size(), c.ticks.size()) << c.max;
    // Multiples of 0.1 are not exact in binary, hence the tolerance.
    for (std::size_t i = 0; i < ticks.size(); ++i) EXPECT_NEAR(ticks[i], c.ticks[i], 1e-9) << c.max;
  }
}

TEST(HtmlMonthBars, OneStackedBarPerMonthWithFiguresAndYearTicks) {
  // November 1985 to February 1986; December has no figures.
  const html::MonthAxis axis{1985, 11, {true, false, true, true}};
  const std::vector<html::Series> series = {{"Uploaded", "#111111", {6000, 0, 1000, 0}},
                                            {"Downloaded", "#222222", {2000, 0, 0, 4000}}};
  const std::string svg = html::month_bar_chart(labels("Bytes"), axis, series, ValueKind::Bytes);

  const std::vector<std::string> bars = bar_groups(svg);
  // Four slots but three bars: a month without figures gets no group at all, rather than an empty
  // one.
  ASSERT_EQ(bars.size(), 3u);
  EXPECT_EQ(contents(bars[0], "title")[0], "1985-11 \xe2\x80\x94 Uploaded: 6,000 bytes; Downloaded: 2,000 bytes");
  EXPECT_EQ(contents(bars[1], "title")[0].substr(0, 7), "1986-01");

  // The tallest stack reaches the top tick (8,000); downloads sit on uploads.
  const std::vector<Attributes> first = elements(bars[0], "rect");
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(first[0].at("fill"), "#111111");
  // SVG's y grows downwards, so y + height is the lower edge. The plot is 232 - 40 = 192 high for
  // 8,000 bytes: the 6,000 uploaded take 144, from 232 up to 88, and the 2,000 downloaded take 48,
  // from 88 up to 40.
  EXPECT_DOUBLE_EQ(number(first[0], "y") + number(first[0], "height"), kNamedMonthsBottom);
  EXPECT_DOUBLE_EQ(number(first[1], "y") + number(first[1], "height"), number(first[0], "y"));
  EXPECT_DOUBLE_EQ(number(first[1], "y"), kPlotTop);
  // A zero part draws nothing.
  EXPECT_EQ(elements(bars[1], "rect").size(), 1u);
  // February has downloads alone, so its first rectangle already has the second series' colour.
  EXPECT_EQ(elements(bars[2], "rect")[0].at("fill"), "#222222");

  EXPECT_EQ(contents(svg, "text", "tick year"), (std::vector<std::string>{"1985", "1986"}));
  // The chart has other lines than year ticks, so this looks at the last one drawn.
  EXPECT_EQ(elements(svg, "line").back().at("class"), "year-tick");
}

TEST(HtmlMonthBars, ManyYearsNameOnlySomeOfThem) {
  html::MonthAxis axis{1980, 1, std::vector<bool>(12 * 60, true)};
  const std::string svg =
      html::month_bar_chart(labels("Calls"), axis, {{"Calls", "#000", std::vector<double>(12 * 60, 1)}}, ValueKind::Count);
  const std::vector<std::string> years = contents(svg, "text", "tick year");
  // The axis runs from 1980 to 2039, and the names thin out to 1980, 1985 and so on up to 2035.
  // The bars do not thin out: 12 * 60 = 720 below.
  EXPECT_EQ(years.size(), 12u);  // every fifth of sixty
  EXPECT_EQ(years[1], "1985");
  EXPECT_EQ(bar_groups(svg).size(), 720u);
}

// A short log's axis names its months, the years in a row below them.
TEST(HtmlMonthBars, ShortAxesNameTheirMonths) {
  struct Case {
    int first_month;
    std::size_t slots;
    std::vector<std::string> first_names;
    std::size_t names;
  };
  // The pairs 54 and 55 mark the edge where month names are given up. With 30 slots from February
  // 1990 to July 1992, the odd months are 15, and the first of them is March.
  const Case cases[] = {
      {11, 4, {"Nov", "Dec", "Jan", "Feb"}, 4},  // every month
      {1, 18, {"Jan", "Feb"}, 18},
      {2, 30, {"Mar", "May"}, 15},  // every second, from the first odd month
      {1, 54, {"Jan", "Apr"}, 18},  // every third
      {1, 55, {}, 0},               // the years alone
  };
  for (const Case& c : cases) {
    const html::MonthAxis axis{1990, c.first_month, std::vector<bool>(c.slots, true)};
    // The series has no values, since the axis alone is looked at here; its names must depend on
    // the slots and not on the figures.
    const std::string svg = html::month_bar_chart(labels("Calls"), axis, {{"Calls", "#000", {}}}, ValueKind::Count);
    const std::vector<std::string> names = contents(svg, "text", "tick month");
    EXPECT_EQ(names.size(), c.names) << c.slots;
    // Bounded by both sizes, so that too few names fail the count above instead of reading past
    // the end.
    for (std::size_t i = 0; i < c.first_names.size() && i < names.size(); ++i) EXPECT_EQ(names[i], c.first_names[i]);
    // The year row sits under the month row, or where the months would be.
    const double year_y = number(elements(svg, "text class=\"tick year\"").at(0), "y");
    // Both come to 266: the year row stays where it is, and the plot gives up 16 to make room for
    // the month names.
    EXPECT_DOUBLE_EQ(year_y, c.names ? kNamedMonthsBottom + 34 : kPlotBottom + 18) << c.slots;
  }
}

TEST(HtmlMonthLines, PointsForEveryMonthAndLinesBrokenAtGaps) {
  // The slots are December 1999 to April 2000, without February. Its 0 in both series is a filler
  // and must not appear as a point at the bottom.
  const html::MonthAxis axis{1999, 12, {true, true, false, true, true}};
  const std::vector<html::Series> series = {{"Calls", "#111111", {4, 2, 0, 1, 3}},
                                            {"Connections", "#222222", {3, 1, 0, 1, 2}}};
  const std::string svg = html::month_line_chart(labels("Calls"), axis, series, ValueKind::Count);

  const std::vector<Attributes> points = elements(svg, "circle");
  // Four months with figures times two series; the points of the first series come before those of
  // the second.
  ASSERT_EQ(points.size(), 8u);
  EXPECT_DOUBLE_EQ(number(points[0], "cy"), kPlotTop);     // 4 is the top tick
  EXPECT_DOUBLE_EQ(number(points[1], "cy"), (kPlotTop + kNamedMonthsBottom) / 2);  // 2 halfway
  EXPECT_LT(number(points[1], "cx"), number(points[2], "cx"));
  const std::vector<Attributes> lines = elements(svg, "polyline");
  ASSERT_EQ(lines.size(), 4u);  // two runs of months, two series
  EXPECT_EQ(lines[0].count("stroke-dasharray"), 0u);
  EXPECT_EQ(lines[2].count("stroke-dasharray"), 1u);  // the second series is dashed
  // Index 3 is the last point of the first series: slot 4, counted on from December 1999, is April
  // 2000.
  EXPECT_EQ(contents(svg, "title")[3], "2000-04 \xe2\x80\x94 Calls: 3");
  EXPECT_EQ(contents(svg, "text", "tick year"), (std::vector<std::string>{"1999", "2000"}));
}

TEST(HtmlCategoryLines, APointPerValueAndLinesBrokenWhereAYearHasNone) {
  const std::vector<html::Series> lines = {{"ZMODEM", "#111111", {100, html::kNoValue, 300, 400}},
                                           {"Kermit", "#222222", {html::kNoValue, 50, 100, html::kNoValue}}};
  const std::string svg =
      html::category_line_chart(labels("CPS"), {"1990", "1991", "1992", "1993"}, lines, ValueKind::Cps);
  const std::vector<Attributes> points = elements(svg, "circle");
  // Three values of ZMODEM and two of Kermit; a year with kNoValue gets no point, unlike a year
  // with a real 0.
  ASSERT_EQ(points.size(), 5u);
  EXPECT_DOUBLE_EQ(number(points[2], "cy"), kPlotTop);  // 400 is the top tick
  // Category charts keep the full plot down to 248. 100 of 400 is a quarter of its 208, so the
  // point sits at 248 - 52 = 196.
  EXPECT_DOUBLE_EQ(number(points[0], "cy"), kPlotBottom - (kPlotBottom - kPlotTop) / 4);
  EXPECT_EQ(contents(svg, "title")[3], "1991 \xe2\x80\x94 Kermit: 50 CPS");
  // ZMODEM's 1990 stands alone: one polyline each, the second dashed.
  const std::vector<Attributes> polylines = elements(svg, "polyline");
  ASSERT_EQ(polylines.size(), 2u);
  // Points are separated by a space, so one space means two points: 1992 and 1993.
  EXPECT_EQ(std::count(polylines[0].at("points").begin(), polylines[0].at("points").end(), ' '), 1);
  EXPECT_EQ(polylines[1].count("stroke-dasharray"), 1u);
  // The value axis is written before the category axis, and the order is part of this comparison.
  EXPECT_EQ(contents(svg, "text", "tick"), (std::vector<std::string>{"0", "100", "200", "300", "400", "1990", "1991",
                                                                    "1992", "1993"}));
  EXPECT_EQ(svg.find("nan"), std::string::npos);
}

TEST(HtmlShareBars, EachYearFillsTheHeightInItsShares) {
  // Each series is a rate and each value a year, so a bar adds up one column: 1 + 3 for 1993, 5 +
  // 5 for 1994, nothing for 1995.
  const std::vector<html::Series> rates = {
      {"2400", "#111111", {1, 0, 0}}, {"9600", "#222222", {3, 5, 0}}, {"14400", "#333333", {0, 5, 0}}};
  const std::string svg = html::share_bar_chart(labels("Rates"), {"1993", "1994", "1995"}, rates, "connections");

  const std::vector<std::string> bars = bar_groups(svg);
  ASSERT_EQ(bars.size(), 3u);
  const std::vector<Attributes> first = elements(bars[0], "rect");
  // 14400 has no connections in 1993 and so no rectangle. The other two fill the height: 2400 with
  // a quarter, 52 of 208, and 9600 with the rest, up to the top.
  ASSERT_EQ(first.size(), 2u);
  EXPECT_DOUBLE_EQ(number(first[0], "height"), (kPlotBottom - kPlotTop) / 4);
  EXPECT_DOUBLE_EQ(number(first[1], "y"), kPlotTop);
  EXPECT_EQ(contents(bars[0], "title")[1], "1993 \xe2\x80\x94 2400: 1 connections (25.0 %)");
  // Title 0 belongs to the whole bar and the parts follow. 2400 has none in 1994, so 14400 comes
  // at index 2 and not 3.
  EXPECT_EQ(contents(bars[1], "title")[2], "1994 \xe2\x80\x94 14400: 5 connections (50.0 %)");
  // A year without connections has its bar but nothing in it.
  EXPECT_TRUE(elements(bars[2], "rect").empty());
  EXPECT_EQ(contents(bars[2], "title")[0], "1995: 0 connections");
}

TEST(HtmlHorizontalBars, LengthsFollowTheValuesAndLabelsAreEscaped) {
  const std::vector<html::Bar> bars = {{"<Z&M>", 100, "#111111"}, {"Kermit", 50, "#222222"}};
  const std::string svg = html::horizontal_bar_chart(labels("Efficiency"), bars, ValueKind::Percent);
  const std::vector<Attributes> rects = elements(svg, "rect");
  ASSERT_EQ(rects.size(), 2u);
  EXPECT_DOUBLE_EQ(number(rects[0], "width"), 960 - 120 - 110);
  // The longest bar takes the 730 left between the margins, and the others are in proportion to
  // it: 50 of 100 gives 365.
  EXPECT_DOUBLE_EQ(number(rects[1], "width"), (960 - 120 - 110) / 2.0);
  EXPECT_EQ(contents(svg, "text", "bar-label")[0], "&lt;Z&amp;M&gt;");
  EXPECT_EQ(contents(svg, "title")[1], "Kermit: 50.0 %");
  // Searches the whole chart, because the name appears in the titles as well as in the labels.
  EXPECT_EQ(svg.find("<Z"), std::string::npos);
  EXPECT_EQ(elements(svg, "svg")[0].at("height"), "136");  // title, two rows of 22, axis
}

// A browser reports NaN, infinite or negative lengths as console errors.
TEST(HtmlCharts, EmptyOrZeroFiguresDrawNoInvalidLengths) {
  const html::MonthAxis none{1990, 1, {}};
  const html::MonthAxis zeros{1990, 1, {true, true}};
  // The second series has no values at all, so the charts must also cope with a series shorter
  // than their axis.
  const std::vector<html::Series> zero = {{"a", "#000", {0, 0}}, {"b", "#000", {}}};
  const std::vector<std::string> charts = {
      html::month_bar_chart(labels("a"), none, {}, ValueKind::Bytes),
      html::month_bar_chart(labels("b"), zeros, zero, ValueKind::Bytes),
      html::month_line_chart(labels("c"), none, {}, ValueKind::Count),
      html::month_line_chart(labels("d"), zeros, zero, ValueKind::Duration),
      html::share_bar_chart(labels("e"), {}, {}, "connections"),
      html::share_bar_chart(labels("f"), {"1990"}, zero, "connections"),
      html::horizontal_bar_chart(labels("g"), {}, ValueKind::Bytes),
      html::horizontal_bar_chart(labels("h"), {{"x", 0, "#000"}}, ValueKind::Cps),
      html::category_line_chart(labels("i"), {}, {}, ValueKind::Cps),
      html::category_line_chart(labels("j"), {"1990"}, {{"a", "#000", {html::kNoValue}}}, ValueKind::Cps),
  };
  for (const std::string& svg : charts) {
    // This is a search of the plain text, so the labels and names above must not contain "nan" or
    // "inf" themselves.
    EXPECT_EQ(svg.find("nan"), std::string::npos) << svg;
    EXPECT_EQ(svg.find("inf"), std::string::npos) << svg;
    // The patterns for x and y also match the end of cx and cy, which covers the circles.
    for (const char* attribute : {"width=\"-", "height=\"-", "x=\"-", "y=\"-"})
      EXPECT_EQ(svg.find(attribute), std::string::npos) << svg;
  }
}

TEST(HtmlLegend, ASwatchAndAnEscapedNamePerSeries) {
  const std::string html = html::legend({{"2400", "#111111", {}}, {"A&B", "#222222", {}}});
  EXPECT_EQ(contents(html, "li").size(), 2u);
  // The name has to follow its own swatch directly, which ties the colour to the right series.
  EXPECT_NE(html.find("fill=\"#222222\"/></svg>A&amp;B</li>"), std::string::npos);
  // A line chart's legend draws each line's dash.
  const std::string lines = html::line_legend({{"a", "#111111", {}}, {"b", "#222222", {}}});
  const std::vector<Attributes> swatches = elements(lines, "line");
  ASSERT_EQ(swatches.size(), 2u);
  EXPECT_EQ(swatches[0].count("stroke-dasharray"), 0u);
  EXPECT_EQ(swatches[1].at("stroke"), "#222222");
  // The second line is dashed here as it is in the line charts; if the two differed, the legend
  // would no longer identify the lines.
  EXPECT_EQ(swatches[1].count("stroke-dasharray"), 1u);
}

}  // namespace
}  // namespace export_test
