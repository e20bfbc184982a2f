/*
 * Builds whole pages from small hand-made months and checks the text that comes out: the order of
 * sections, totals, charts, tables, links and the wording of the period. Months are first added to
 * a summary, which the page is then made from; most expected figures are sums over the months in
 * three_months(). The last test goes through the export object and the file system instead, where
 * a page is either replaced as a whole or left as it was.
 */
#include <cstdio>
#include <fstream>
#include <filesystem>
#include <sstream>

#include <gtest/gtest.h>

#include "export/html_export.h"
#include "html_fixtures.h"
#include "support/files.h"
#include "svg_probe.h"

namespace export_test {
namespace {

// The svg of the chart with data-chart="id".
std::string chart(const std::string& page, const std::string& id) {
  // The text returned starts inside the opening tag and stops before the closing one. An unknown
  // id gives an empty string, so the counts made from it come out as 0 and the test fails there.
  const std::size_t at = page.find("data-chart=\"" + id + "\"");
  if (at == std::string::npos) return "";
  return page.substr(at, page.find("</svg>", at) - at);
}

// November 1989 to February 1990 without December, and 17 services.
html::RunSummary three_months() {
  html::RunSummary summary;
  MonthFigures nov = month(1989, 11, 10, 8);
  nov.upload_bytes = 1000;
  nov.download_bytes = 250000;
  nov.connect_seconds = 3725;
  nov.transfers = 4;
  nov.aborts = 1;
  nov.efficiency = 92.5f;
  // Service i is connected for i minutes, so no two tie and the order by connect time is fixed. 17
  // are two more than the table takes, and the angle brackets in the names show whether they are
  // escaped.
  for (int i = 1; i <= 17; ++i) nov.service_rows.push_back(service("BBS <" + std::to_string(i) + ">", 1, i * 60));
  html::add_month(summary, nov, "STATS.119");
  MonthFigures jan = month(1990, 1, 3, 2);
  jan.connect_seconds = 100;
  // The folder has a space in its name so that the link to the report needs encoding.
  html::add_month(summary, jan, "my reports/STATS.010");
  html::add_month(summary, month(1990, 2, 1, 1), "STATS.020");
  return summary;
}

TEST(HtmlPage, SectionsInOrderWithTheTotalsOfAllMonths) {
  const std::string page = html::page(three_months(), {"C:\\COM-AND.LOG <old>", 0, 0});
  std::size_t at = 0;
  for (const char* id : {"id=\"title\"", "id=\"years\"", "id=\"per-month\"", "id=\"rates\"", "id=\"protocols\"", "id=\"services\"",
                         "id=\"aborts\"", "id=\"months\""}) {
    // Searching on from the last hit is what checks the order: a section that comes too early is
    // not found any more.
    const std::size_t next = page.find(id, at);
    ASSERT_NE(next, std::string::npos) << id << " missing or out of order";
    at = next;
  }
  EXPECT_NE(page.find("<h1>C:\\COM-AND.LOG &lt;old&gt;</h1>"), std::string::npos);
  EXPECT_NE(page.find(">November 1989 to February 1990</p>"), std::string::npos);
  // Sums of the three months: 10 + 3 + 1 calls and 8 + 2 + 1 connections. 3,725 + 100 = 3,825
  // seconds are 1:03:45, or 1.0625 hours, shown as 1.1. The bytes are 1,000 up and 250,000 down.
  for (const char* total : {"\"months\">3<", "\"calls\">14<", "\"connections\">11<",
                            "\"connect-time\" data-seconds=\"3825\" title=\"1:03:45\">1.1 h<",
                            "\"transfers\">4<", "\"bytes\">251,000<", "\"aborts\">1<"})
    EXPECT_NE(page.find(std::string("data-total=") + total), std::string::npos) << total;
  // Nothing that a browser would fetch.
  for (const char* outside : {"<script", "<link", "<img", "src=", "url(", "@import", "http://", "https://"}) {
    // The SVG namespace is written like an address, but a browser does not fetch it. It is taken
    // out of a copy first, 34 characters for each whole attribute, or the search for outside
    // addresses would stop at it.
    std::string rest = page;
    for (std::size_t ns; (ns = rest.find("xmlns=\"http://www.w3.org/2000/svg\"")) != std::string::npos;)
      rest.erase(ns, 34);
    EXPECT_EQ(rest.find(outside), std::string::npos) << outside;
  }
}

TEST(HtmlPage, ChartsAndTablesHoldOneEntryPerMonthYearAndService) {
  const std::string page = html::page(three_months(), {"log", 0, 0});
  EXPECT_EQ(bar_groups(chart(page, "bytes")).size(), 3u);  // December has no bar
  // Three months times two series, calls and connections.
  EXPECT_EQ(elements(chart(page, "calls"), "circle").size(), 6u);
  EXPECT_EQ(bar_groups(chart(page, "connect-time")).size(), 3u);
  // This chart goes by year and not by month, so January and February 1990 share a bar.
  EXPECT_EQ(bar_groups(chart(page, "rates")).size(), 2u);  // 1989 and 1990
  EXPECT_EQ(contents(chart(page, "bytes"), "text", "tick year"), (std::vector<std::string>{"1989", "1990"}));

  // The 15 services with the longest connect time, longest first.
  const std::string services = page.substr(page.find("id=\"services\""));
  const std::vector<std::string> rows = contents(services.substr(0, services.find("</table>")), "tr");
  ASSERT_EQ(rows.size(), 16u);  // the heading and 15
  EXPECT_NE(rows[1].find("BBS &lt;17&gt;"), std::string::npos);
  // Row 1 is service 17 and row 15 is 17 - 14 = 3; services 1 and 2, the shortest, are left out.
  EXPECT_NE(rows[15].find("BBS &lt;3&gt;"), std::string::npos);

  // The month table folded per year, each year's table with its heading;
  // the month links to its report.
  const std::string months = page.substr(page.find("id=\"months\""));
  EXPECT_EQ(contents(months, "summary"), (std::vector<std::string>{"1989: 1 month", "1990: 2 months"}));
  // The rows of the table of years link to these ids, so both have to be spelled alike.
  EXPECT_EQ(elements(months, "details")[1].at("id"), "months-1990");
  // Three months and one heading row for each of the two years.
  EXPECT_EQ(contents(months, "tr").size(), 5u);
  // The href is percent-encoded, while the title keeps the path readable.
  EXPECT_NE(months.find("<a href=\"my%20reports/STATS.010\" title=\"my reports/STATS.010\">1990-01</a>"),
            std::string::npos);
  EXPECT_NE(months.find("<td class=\"n\">92.5</td>"), std::string::npos);

  // The years: their sums, connect time in hours, each linking to its months.
  const std::string years = page.substr(page.find("id=\"years\""), page.find("id=\"per-month\"") - page.find("id=\"years\""));
  const std::vector<std::string> year_rows = contents(years, "tr");
  ASSERT_EQ(year_rows.size(), 3u);
  EXPECT_EQ(contents(year_rows[0], "th"), (std::vector<std::string>{"Year", "Months", "Calls", "Connections", "Hours",
                                                                     "Transfers", "Bytes", "Aborts"}));
  EXPECT_EQ(contents(year_rows[1], "td").back(), "1");
  EXPECT_NE(year_rows[1].find("<a href=\"#months-1989\">1989</a>"), std::string::npos);
  // 1989 has November alone: 3,725 seconds are 1.03 hours, shown as 1.0.
  EXPECT_NE(year_rows[1].find(">1.0</td><td class=\"n\">4</td><td class=\"n\">251,000</td>"), std::string::npos);
  // 1990 adds up two months: 3 + 1 calls and 2 + 1 connections.
  EXPECT_NE(year_rows[2].find("<td class=\"n\">2</td><td class=\"n\">4</td><td class=\"n\">3</td>"),
            std::string::npos);
}

TEST(HtmlPage, ProtocolsMostBytesFirstAndTheirCpsPerYearAsLines) {
  html::RunSummary summary;
  MonthFigures first = month(1990, 1, 1, 1);
  // ZMODEM has slot 2 in this month and slot 1 in the next, where Kermit was before. The sums must
  // therefore go by name; by slot, Kermit's bytes would be mixed with ZMODEM's.
  first.protocol_rows = {protocol(1, "Kermit", 1, 1000, 10), protocol(2, "ZMODEM", 1, 5000, 5)};
  html::add_month(summary, first, "STATS.010");
  MonthFigures second = month(1991, 1, 1, 1);
  second.protocol_rows = {protocol(1, "ZMODEM", 1, 8000, 4), protocol(2, "XMODEM", 1, 3000, 30)};
  html::add_month(summary, second, "STATS.011");
  const std::string page = html::page(summary, {"log", 0, 0});
  // ZMODEM has 5,000 + 8,000 bytes, XMODEM 3,000 and Kermit 1,000. The slots or the order of
  // appearance would give another sequence.
  EXPECT_EQ(contents(chart(page, "protocol-bytes"), "text", "bar-label"),
            (std::vector<std::string>{"ZMODEM", "XMODEM", "Kermit"}));
  // A point per protocol and year it carried something; the table the same.
  const std::string cps = chart(page, "protocol-cps");
  // The lines come in the order of the bars above, each with its years in turn. The rate is bytes
  // over seconds within a year: ZMODEM's 5,000 / 5 and then 8,000 / 4.
  EXPECT_EQ(contents(cps, "title"), (std::vector<std::string>{"1990 \xe2\x80\x94 ZMODEM: 1,000 CPS",
                                                              "1991 \xe2\x80\x94 ZMODEM: 2,000 CPS",
                                                              "1991 \xe2\x80\x94 XMODEM: 100 CPS",
                                                              "1990 \xe2\x80\x94 Kermit: 100 CPS"}));
  const std::string table = page.substr(page.find("<table class=\"protocol-cps\">"));
  // XMODEM carried nothing in 1990, so that cell stays empty instead of showing a 0.
  EXPECT_NE(table.find("<tr><td>XMODEM</td><td class=\"n\"></td><td class=\"n\">100</td></tr>"), std::string::npos);
}

TEST(HtmlPage, AnAccumulatedRunNamesItsWholePeriod) {
  html::RunSummary summary;
  html::add_month(summary, month(1989, 11, 1, 1), "STATS.119");
  // The year and month given here end the period, which still starts with the month added. With 0,
  // 0, as in the other tests, the end comes from the months themselves.
  const std::string page = html::page(summary, {"log", 1991, 3});
  EXPECT_NE(page.find(">November 1989 to March 1991, accumulated in one report</p>"), std::string::npos);
  // The period spans 17 months, but one report was added, and the total counts that.
  EXPECT_NE(page.find("data-total=\"months\">1<"), std::string::npos);
}

TEST(HtmlPage, AMonthWithoutAReadableYearIsOnNoTimeAxis) {
  html::RunSummary summary = three_months();
  // Year 0 stands for a year that could not be read. The month gets no bar and does not stretch
  // the period, but it has its own group at the end of the month table, and its 7 calls count: 14
  // + 7 = 21.
  html::add_month(summary, month(0, 5, 7, 7), "STATS.05\x01");
  const std::string page = html::page(summary, {"log", 0, 0});
  EXPECT_NE(page.find(">November 1989 to February 1990</p>"), std::string::npos);
  EXPECT_EQ(bar_groups(chart(page, "bytes")).size(), 3u);
  EXPECT_EQ(bar_groups(chart(page, "rates")).size(), 2u);
  EXPECT_EQ(contents(page.substr(page.find("id=\"months\"")), "summary").back(), "No readable year: 1 month");
  EXPECT_NE(page.find("data-total=\"calls\">21<"), std::string::npos);
}

TEST(HtmlPage, AnEmptyRunStillMakesAWholePage) {
  const std::string page = html::page({}, {"log", 0, 0});
  EXPECT_NE(page.find("No month was finished."), std::string::npos);
  EXPECT_NE(page.find("</html>"), std::string::npos);
  // Without months there is nothing to divide by, so an average worked out regardless would show
  // up as nan.
  EXPECT_EQ(page.find("nan"), std::string::npos);
}

using test_support::read_file;

TEST(HtmlExport, ReplacesThePageWholeOrLeavesItAlone) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                    ("html_export_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  // A failed ASSERT leaves the test before the cleanup at its end, so a folder left over from such
  // a run is cleared first. Otherwise the counts of files below would be wrong.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string page = (dir / "years.html").string();
  { std::ofstream(page) << "old page"; }

  html::HtmlExport out(page, "COM-AND.LOG");
  // The path is given in full, but the link checked below is relative to the folder of the page.
  // The report itself is not created, nor is its folder.
  out.add_month(month(1989, 11, 1, 1), (dir / "1989" / "STATS.119").string());
  std::string error;
  // finish() is called here without an open() before it, and has to write the page all the same.
  ASSERT_TRUE(out.finish(error)) << error;
  const std::string written = read_file(page);
  EXPECT_EQ(written.rfind("<!DOCTYPE html>", 0), 0u);
  EXPECT_NE(written.find("href=\"1989/STATS.119\""), std::string::npos);
  // Counts the entries of the folder; the page is the one expected.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);  // no temporary left

  // A folder that cannot take the page is found out when the run opens it.
  html::HtmlExport nowhere((dir / "missing" / "years.html").string(), "COM-AND.LOG");
  // The parent folder does not exist. open() reports this before any month is worked on, and
  // finish() must fail as well rather than claim a page.
  EXPECT_FALSE(nowhere.open(error));
  EXPECT_NE(error.find("missing"), std::string::npos);
  EXPECT_FALSE(nowhere.finish(error));

  // An interrupted page leaves the old one and no temporary behind.
  {
    html::HtmlExport cut(page, "COM-AND.LOG");
    ASSERT_TRUE(cut.open(error));
    // The second entry is the temporary, which open() puts next to the page. The old page stays in
    // place while the run goes on.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 2);
  }
  // Leaving the block destroyed the export without finish(), and that alone has to remove the
  // temporary. The page must still be the one written by the first export.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
  EXPECT_EQ(read_file(page), written);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace export_test
