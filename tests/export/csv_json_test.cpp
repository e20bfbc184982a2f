/*
 * Tests the CSV and JSON exports on one made-up month whose names and numbers are awkward to
 * write. Both are used in the same order: open(), write_month() for each month, then finish(),
 * which puts the files under their real names. The tests look at the folder before and after
 * finish() and compare exact text where column order, quoting or rounding matters.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "export/csv_export.h"
#include "export/json_export.h"

namespace {

namespace fs = std::filesystem;

struct ScratchDir {
  fs::path path = fs::temp_directory_path() / ("tallex-export-" + std::to_string(::getpid()) + "-" +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
  ScratchDir() { fs::create_directories(path); }
  ~ScratchDir() { fs::remove_all(path); }
  std::string read(const std::string& name) const {
    // Binary, so the bytes are compared just as they were written.
    std::ifstream in(path / name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

// A month with a name that needs quoting and one from code page 437.
MonthFigures awkward_month() {
  MonthFigures f;
  f.year = 1999;
  f.month = 11;
  f.calls = 2;
  // 2.25 is exact in binary and lies halfway between 2.2 and 2.3; printf rounds such a tie to the
  // even digit, 2.2.
  f.efficiency = 2.25f;
  ServiceFigures quoted;
  quoted.number = 1;
  quoted.name = "The \"Best\" BBS";
  // As a float this is slightly above 93.05, so one decimal gives 93.1.
  quoted.efficiency = 93.05f;
  ServiceFigures cafe;
  cafe.number = 2;
  cafe.name = "Caf\xC3\xA9";
  f.service_rows = {quoted, cafe};
  // The service is left unset, which has to come out as empty fields in CSV and as null in JSON.
  AccessoryFigures outside;  // run outside any service
  outside.name = "Editor";
  f.accessory_rows = {outside};
  return f;
}

TEST(CsvExport, FieldsAreQuotedOnlyWhenTheyMustBe) {
  // A comma, a quote or a line break calls for quotes, and quotes inside are doubled; blanks at
  // the ends do not.
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"plain", "plain"}, {"", ""}, {"a,b", "\"a,b\""}, {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"two\nlines", "\"two\nlines\""}, {" blank ", " blank "},
  };
  for (const auto& c : cases) EXPECT_EQ(csv_field(c.in), c.out) << c.in;
}

TEST(CsvExport, RowsBeginWithTheMonthAndTheFilesAppearAtTheEnd) {
  ScratchDir dir;
  CsvExport csv;
  std::string error;
  ASSERT_TRUE(csv.open((dir.path / "csv").string(), error)) << error;
  ASSERT_TRUE(csv.write_month(awkward_month(), error)) << error;
  // Rows written so far must not be visible under the real name.
  EXPECT_FALSE(fs::exists(dir.path / "csv" / "services.csv"));
  ASSERT_TRUE(csv.finish(error)) << error;
  // Eight files and nothing else, so no temporary is left beside them.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path / "csv"), fs::directory_iterator{}), 8);
  EXPECT_EQ(dir.read("csv/services.csv"),
            "year,month,service,name,connections,transfers,uploads,upload_bytes,downloads,download_bytes,aborts,"
            "efficiency,connect_seconds\n"
            "1999,11,1,\"The \"\"Best\"\" BBS\",0,0,0,0,0,0,0,93.1,0\n"
            "1999,11,2,Caf\xC3\xA9,0,0,0,0,0,0,0,0.0,0\n");
  // The report's "%.1f" of 2.25 is 2.2; an accessory outside a service has no number.
  EXPECT_NE(dir.read("csv/months.csv").find("\n1999,11,0,0,2,"), std::string::npos);
  EXPECT_NE(dir.read("csv/months.csv").find(",2.2\n"), std::string::npos);
  // Drops the header line, so just the single data row is compared.
  EXPECT_EQ(dir.read("csv/accessories.csv").substr(dir.read("csv/accessories.csv").find('\n') + 1),
            "1999,11,,,,Editor,\n");
}

TEST(CsvExport, AFolderThatCannotBeMadeIsTold) {
  ScratchDir dir;
  // An ordinary file stands where a folder is needed, which fails for every user, root included;
  // missing permissions would not stop root.
  std::ofstream(dir.path / "file") << "x";
  CsvExport csv;
  std::string error;
  EXPECT_FALSE(csv.open((dir.path / "file" / "csv").string(), error));
  EXPECT_NE(error.find("file/csv"), std::string::npos) << error;
  EXPECT_FALSE(csv.is_open());
}

TEST(JsonExport, OneObjectPerMonthWithTheTablesAndTotals) {
  const nlohmann::json month = nlohmann::json::parse(json_month_line(awkward_month()));
  EXPECT_EQ(month["year"], 1999);
  EXPECT_EQ(month["month"], 11);
  EXPECT_EQ(month["totals"]["calls"], 2);
  // The JSON figure is rounded like the CSV one and does not carry the full 2.25.
  EXPECT_DOUBLE_EQ(month["totals"]["efficiency"].get<double>(), 2.2);
  ASSERT_EQ(month["services"].size(), 2u);
  EXPECT_EQ(month["services"][0]["name"], "The \"Best\" BBS");
  EXPECT_EQ(month["services"][1]["name"], "Caf\xC3\xA9");
  EXPECT_TRUE(month["accessories"][0]["service"].is_null());
  // The month has no rows for these tables; they must still be empty arrays, not null or missing,
  // so a reader can loop over them.
  for (const char* table : {"numbers", "transfers", "aborts", "protocols", "rates"})
    EXPECT_TRUE(month[table].is_array()) << table;
  // The keys keep the order of the CSV columns.
  EXPECT_EQ(json_month_line(awkward_month()).find("{\"year\":1999,\"month\":11,\"totals\":{\"services\":"), 0u);
}

TEST(JsonExport, AFileReplacesTheOldOneOnlyWhenWhole) {
  ScratchDir dir;
  const std::string path = (dir.path / "months.json").string();
  std::ofstream(path) << "old\n";
  JsonExport json;
  std::string error;
  ASSERT_TRUE(json.open(path, error)) << error;
  ASSERT_TRUE(json.write_month(awkward_month(), error));
  // The same month twice, to show that each one becomes a line of its own and that nothing merges
  // or replaces months.
  ASSERT_TRUE(json.write_month(awkward_month(), error));
  EXPECT_EQ(dir.read("months.json"), "old\n");
  ASSERT_TRUE(json.finish(error)) << error;
  EXPECT_EQ(dir.read("months.json"), json_month_line(awkward_month()) + "\n" + json_month_line(awkward_month()) + "\n");
  // Only the finished file remains in the folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator{}), 1);
}

}  // namespace
