// The manual's queries, as written there, through the sqlite3 program.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "archive_fixtures.h"

namespace {

using namespace archive_fixtures;

// The example blocks of the manual's archive section, roff escapes undone.
std::vector<std::string> manual_queries() {
  // A page that cannot be opened gives no queries, and the count check in the test then fails.
  std::ifstream in(std::string(TALLEX_SOURCE_DIR) + "/man/tallex.1");
  std::vector<std::string> queries;
  std::string line;
  bool in_section = false, in_example = false;
  while (std::getline(in, line)) {
    if (line.rfind(".SH ", 0) == 0) in_section = line == ".SH ARCHIVE";
    if (!in_section) continue;
    if (line == ".EX") {
      in_example = true;
      queries.emplace_back();
    } else if (line == ".EE") {
      in_example = false;
    } else if (in_example) {
      // The map goes through its keys in order, so \e comes last: the backslash it leaves is not
      // taken for the start of one of the other two escapes, and \e- ends as \-.
      for (const auto& [escape, plain] : std::map<std::string, std::string>{{"\\-", "-"}, {"\\(aq", "'"}, {"\\e", "\\"}})
        for (std::size_t at; (at = line.find(escape)) != std::string::npos;) line.replace(at, escape.size(), plain);
      queries.back() += line + "\n";
    }
  }
  return queries;
}

std::string run_sqlite3(const std::string& archive, const std::string& query, const fs::path& scratch) {
  // The query goes in by file, so its quotes never meet the shell. The inner block closes the
  // stream, which writes it out, before the program reads it.
  const fs::path file = scratch / "query.sql";
  { std::ofstream(file) << query; }
  // Error text joins the output, so a query that fails shows why in the comparison.
  const std::string command = "sqlite3 -batch -csv '" + archive + "' < '" + file.string() + "' 2>&1";
  std::FILE* pipe = ::popen(command.c_str(), "r");
  std::string out;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  EXPECT_EQ(::pclose(pipe), 0) << out;
  return out;
}

TEST(ArchiveManual, ItsQueriesAnswerAsTheyShould) {
  if (std::system("sqlite3 -version >/dev/null 2>&1") != 0) GTEST_SKIP() << "no sqlite3 program";
  ScratchDir dir;
  const std::string path = dir.file("archive.db");
  std::vector<ArchivedMonth> first = {sample_month(1998, 7), sample_month(1998, 8, 701)};
  // 1000 bytes in 10 seconds give the 100 expected for Kermit.
  first[0].sums.protocols.push_back({"Kermit", 1, 0, 1000, 10, 50.0});
  ArchivedMonth later = sample_month(1999, 1);
  // 9000 seconds are the 2.5 hours expected; in 1998 two months of 3600 for the other service make
  // 2.0.
  later.sums.services[1].connect_seconds = 9000;  // the time service is the busiest of 1999
  later.aborts.push_back({{1, "01/02/99", "03:04"}, "1999-01-02T03:04", true, "UP.TXT", "Time", "", "Zmodem", "Access Denied", 5, "DOS"});
  import(path, log_of("old.log", "old\n"), first);
  import(path, log_of("new.log", "new\n"), {later});

  const std::vector<std::string> queries = manual_queries();
  // Queries and answers are paired by position, so a query added or moved in the manual needs its
  // answer at the same place here. The check also keeps the loop inside the array.
  ASSERT_EQ(queries.size(), 5u);
  const std::int64_t bytes_1998 = first[0].month.bytes + first[1].month.bytes;
  const std::int64_t seconds_1998 = first[0].month.seconds + first[1].month.seconds;
  // Total bytes over total seconds in whole numbers, not a mean of monthly rates: for 1999,
  // 10000000001 over 201 gives 49751243.
  const std::string zmodem_1998 = std::to_string(bytes_1998 / seconds_1998);
  const std::string zmodem_1999 = std::to_string(later.month.bytes / later.month.seconds);
  const std::string expected[] = {
      "1998," + std::to_string(bytes_1998) + "\n1999," + std::to_string(later.month.bytes) + "\n",
      "1998,\"Caf\xc3\xa9 Net\",2.0\n1999,Time,2.5\n",
      "1998,Zmodem," + zmodem_1998 + "\n1998,Kermit,100\n1999,Zmodem," + zmodem_1999 + "\n",
      "COM-AND,\"Carrier Has Been Dropped\",3\nDOS,\"Access Denied\",1\n",
      "1998-08,701,700,1,1,1,1\n",
  };
  for (std::size_t i = 0; i < queries.size(); ++i) {
    SCOPED_TRACE(queries[i]);
    EXPECT_EQ(run_sqlite3(path, queries[i], dir.path), expected[i]);
  }
}

}  // namespace
