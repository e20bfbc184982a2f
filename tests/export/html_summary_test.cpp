#include <gtest/gtest.h>

#include "export/html_export.h"
#include "export/html_summary.h"
#include "export/html_text.h"
#include "html_fixtures.h"

namespace export_test {
namespace {

// Two months a year apart in which ZMODEM sits in different slots.
html::RunSummary two_years() {
  MonthFigures first = month(1989, 11, 5, 4);
  first.rate_rows[2].connections = 3;  // 2400
  first.rate_rows[5].connections = 1;  // 9600
  // Kermit has a name but no transfers, so it must not reach protocol_order.
  first.protocol_rows = {protocol(0, "Unknown", 0, 0, 0), protocol(3, "ZMODEM", 2, 30000, 10),
                         protocol(4, "Kermit", 0, 0, 0)};
  // The slot in a transfer, 3 here and 7 in the second month, is that of the ZMODEM row of its own
  // month.
  first.transfer_rows = {transfer(3, 90.0f, true, 10000), transfer(3, 95.0f, false, 20000)};
  first.service_rows = {service("CompuServe", 3, 600, 20000), service("GEnie", 1, 60)};
  AbortFigures abort;
  abort.reason = "Carrier Lost";
  first.abort_rows = {abort, abort};
  AccessoryFigures accessory;
  accessory.name = "PKUNZIP";
  first.accessory_rows = {accessory};

  MonthFigures second = month(1990, 11, 2, 2);
  second.rate_rows[5].connections = 2;
  second.protocol_rows = {protocol(7, "ZMODEM", 1, 5000, 4)};
  second.transfer_rows = {transfer(7, 80.0f, false, 5000)};
  second.service_rows = {service("CompuServe", 2, 300, 5000)};
  abort.reason = "Unknown";
  second.abort_rows = {abort};
  second.accessory_rows = {accessory};

  html::RunSummary summary;
  html::add_month(summary, first, "1989/STATS.119");
  html::add_month(summary, second, "1990/STATS.110");
  return summary;
}

TEST(HtmlSummary, SumsPerYearAndOverTheLogByName) {
  const html::RunSummary s = two_years();
  ASSERT_EQ(s.months.size(), 2u);
  EXPECT_EQ(s.months[1].report, "1990/STATS.110");
  EXPECT_EQ(s.rates[5], 9600);
  EXPECT_EQ(s.years.at(1989).connections_by_rate[2], 3);
  EXPECT_EQ(s.years.at(1990).connections_by_rate[5], 2);

  // A protocol is one protocol by its name, whatever its slot in a month;
  // a named one that carried nothing is left out.
  EXPECT_EQ(s.protocol_order, std::vector<std::string>{"ZMODEM"});
  const html::ProtocolSums& z = s.protocols.at("ZMODEM");
  EXPECT_EQ(z.transfers, 3);
  EXPECT_EQ(z.bytes, 35000);
  EXPECT_EQ(html::cps_of(z), 2500);
  EXPECT_EQ(html::cps_of(s.years.at(1989).protocols.at("ZMODEM")), 3000);
  // (90 + 95 + 80) / 3 + 0.5, as the screen averages more than one transfer.
  EXPECT_FLOAT_EQ(html::average_efficiency(z), 265.0f / 3 + 0.5f);
  EXPECT_FLOAT_EQ(html::average_efficiency(s.years.at(1990).protocols.at("ZMODEM")), 80.0f);

  EXPECT_EQ(s.services.at("CompuServe").connections, 5);
  EXPECT_EQ(s.services.at("CompuServe").connect_seconds, 900);
  EXPECT_EQ(s.services.at("CompuServe").bytes, 25000);
  EXPECT_EQ(s.aborts_by_reason.at("Carrier Lost"), 2);
  EXPECT_EQ(s.aborts_by_reason.at("Unknown"), 1);
  EXPECT_EQ(s.accessories.at("PKUNZIP"), 2);

  // Per year: the totals of its months.
  EXPECT_EQ(s.years.at(1989).calls, 5);
  EXPECT_EQ(s.years.at(1990).months, 1);
  EXPECT_EQ(html::protocols_by_bytes(s), std::vector<std::string>{"ZMODEM"});
}

// Memory must not grow with the lines: a month row keeps no room for its
// lists, and a log of ever new names keeps a bounded number of them.
TEST(HtmlSummary, KeepsNoListsAndABoundedNumberOfNames) {
  html::RunSummary s = two_years();
  for (const html::MonthRow& m : s.months) {
    EXPECT_EQ(m.totals.transfer_rows.capacity() + m.totals.service_rows.capacity() +
                  m.totals.abort_rows.capacity() + m.totals.accessory_rows.capacity() +
                  m.totals.protocol_rows.capacity() + m.totals.rate_rows.capacity() +
                  m.totals.number_rows.capacity(),
              0u);
  }
  MonthFigures many = month(1991, 1, 1, 1);
  AccessoryFigures accessory;
  for (std::size_t i = 0; i < html::kNamesKept + 5; ++i) {
    many.service_rows.push_back(service("BBS " + std::to_string(i), 1, 60));
    accessory.name = "TOOL" + std::to_string(i);
    many.accessory_rows.push_back(accessory);
  }
  html::add_month(s, many, "STATS.011");
  // Two services were known, so 998 new ones fit and the last 7 share one name.
  EXPECT_EQ(s.services.size(), html::kNamesKept + 1);
  EXPECT_EQ(s.services.at(html::kOtherName).connections, 7);
  EXPECT_EQ(s.services.at("CompuServe").connections, 5);
  EXPECT_EQ(s.accessories.size(), html::kNamesKept + 1);
  EXPECT_EQ(s.accessories.at(html::kOtherName), 6);
  // A name kept before the map filled still adds up.
  MonthFigures again = month(1991, 3, 1, 1);
  again.service_rows = {service("GEnie", 2, 60)};
  html::add_month(s, again, "STATS.031");
  EXPECT_EQ(s.services.at("GEnie").connections, 3);
}

TEST(HtmlLinks, ReportsAreLinkedFromThePagesFolder) {
  struct Case {
    const char* page;
    const char* report;
    const char* link;
  };
  // The cases cover a report below the page's folder, a page without a folder, and a report in a
  // sibling folder whose path has a dot step to drop.
  const Case cases[] = {
      {"out/page.html", "out/1989/STATS.119", "1989/STATS.119"},
      {"page.html", "reports/STATS.119", "reports/STATS.119"},
      {"/tmp/a/page.html", "/tmp/b/./STATS.119", "../b/STATS.119"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(html::link_from(c.page, c.report), c.link) << c.page << " -> " << c.report;
  }
  // A bare # would start a fragment and cut the link short; the slash stays, as it separates
  // folders.
  EXPECT_EQ(html::url_path("my reports/STATS#1.119"), "my%20reports/STATS%231.119");
}

}  // namespace
}  // namespace export_test
