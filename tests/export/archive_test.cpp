#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "archive_fixtures.h"
#include "export/archive_schema.h"
#include "export/sqlite_statement.h"

namespace {

using namespace archive_fixtures;

// The months as the writer was given them, with what the reader fills in.
std::vector<ArchivedMonth> as_read(std::vector<ArchivedMonth> months, std::int64_t log_id) {
  int sequence = 0;
  for (ArchivedMonth& m : months) {
    m.month.log_id = log_id;
    m.month.sequence = ++sequence;
  }
  return months;
}

std::int64_t count(const std::string& path, const char* sql) {
  SqliteConnection db;
  std::string error;
  EXPECT_TRUE(db.open(path, SQLITE_OPEN_READONLY, error)) << error;
  SqliteStatement query;
  EXPECT_TRUE(query.prepare(db.get(), sql, error)) << error;
  return query.step() == SQLITE_ROW ? query.integer(0) : -1;
}

TEST(Archive, ReadsBackWhatItWroteMonthByMonthInARange) {
  for (const WriterMode& mode : writer_modes) {
    SCOPED_TRACE(mode.name);
    ScratchDir dir;
    const std::string path = dir.file("a.db");
    // A month of more rows than the writer thread's queue holds at once.
    std::vector<ArchivedMonth> months = {sample_month(1998, 7), sample_month(1998, 8, 1500), sample_month(1999, 1, 0)};
    months[2].month.complete = false;
    months[1].month.capped = true;  // as a full list would leave it
    months[1].month.report_transfers = 3;
    ArchiveWriter writer(mode.landing, mode.threaded);
    std::string error;
    ArchiveImport result;
    ASSERT_TRUE(writer.open(path, error)) << error;
    stage(writer, months);
    // A row after the last month closed belongs to none and is dropped.
    ASSERT_TRUE(writer.add_transfer(months[0].transfers[0], error)) << error;
    ASSERT_TRUE(writer.finish(log_of("COM-AND.LOG", "01/07/98 first\nmore\n"), result, error)) << error;
    EXPECT_TRUE(result.replaced.empty());
    EXPECT_TRUE(result.overlaps.empty());

    const ArchiveContent back = read_back(path);
    ASSERT_EQ(back.logs.size(), 1u);
    EXPECT_EQ(back.logs[0].name, "COM-AND.LOG");
    EXPECT_EQ(back.logs[0].size, 20);
    EXPECT_EQ(back.logs[0].first_line, "01/07/98 first");
    EXPECT_EQ(back.logs[0].lines_read, 2);
    EXPECT_EQ(back.logs[0].imported_at.size(), std::string("1998-07-04T14:05:09Z").size());
    EXPECT_EQ(back.months, as_read(months, back.logs[0].id));

    const ArchiveContent range = read_back(path, {1998, 8, 1998, 12});
    ASSERT_EQ(range.months.size(), 1u);
    EXPECT_EQ(range.months[0].month.month, 8);
    EXPECT_EQ(read_back(path, {1999, 1, 1999, 1}).months.size(), 1u);
    EXPECT_EQ(count(path, "SELECT count(*) FROM pragma_foreign_key_check"), 0);
  }
}

TEST(Archive, ALogIsKnownByItsHeadAndSize) {
  for (const WriterMode& mode : {writer_modes[0], writer_modes[2]}) {
    SCOPED_TRACE(mode.name);
    ScratchDir dir;
    const std::string path = dir.file("a.db");
    // A log longer than the head, so that the head alone tells it.
    std::string text = "07/01/98 12:00 COM-AND loaded\n";
    while (text.size() <= archive_head_bytes) text += "07/02/98 12:00 a line of the log\n";
    const std::vector<ArchivedMonth> two = {sample_month(1998, 7), sample_month(1998, 8)};
    const std::vector<ArchivedMonth> three = {sample_month(1998, 7), sample_month(1998, 8), sample_month(1998, 9)};
    import(path, log_of("old.log", text), two, mode);
    const ArchiveContent first = read_back(path);

    // The same log again: nothing changes but the import's id and time.
    ArchiveImport again = import(path, log_of("copy/old.log", text), two, mode);
    EXPECT_EQ(again.replaced, std::vector<std::string>{"old.log"});
    EXPECT_TRUE(again.overlaps.empty());
    ArchiveContent second = read_back(path);
    ASSERT_EQ(second.logs.size(), 1u);
    EXPECT_EQ(second.months, as_read(two, second.logs[0].id));

    // The log grew: it replaces its shorter self.
    const ArchiveImport grown = import(path, log_of("old.log", text + "09/01/98 12:00 more\n"), three, mode);
    EXPECT_EQ(grown.replaced, std::vector<std::string>{"copy/old.log"});
    ArchiveContent third = read_back(path);
    ASSERT_EQ(third.logs.size(), 1u);
    EXPECT_EQ(third.months, as_read(three, third.logs[0].id));

    // Another log (another head, or this head but shorter) adds an import,
    // and the months it shares are told.
    std::string other = text;
    other[5] = 'X';
    const ArchiveImport added = import(path, log_of("new.log", other), {sample_month(1998, 9), sample_month(1998, 10)}, mode);
    EXPECT_TRUE(added.replaced.empty());
    ASSERT_EQ(added.overlaps.size(), 1u);
    EXPECT_EQ(overlap_notice(added.overlaps[0]),
              "tallex: 1998-09: also in the archive from old.log; the archive's totals sum both");
    const ArchiveImport shorter = import(path, log_of("cut.log", text.substr(0, text.size() - 1)), {}, mode);
    EXPECT_TRUE(shorter.replaced.empty());
    EXPECT_EQ(read_back(path).logs.size(), 3u);
    EXPECT_EQ(count(path, "SELECT logs FROM month_totals WHERE year = 1998 AND month = 9"), 2);
    EXPECT_EQ(count(path, "SELECT count(*) FROM months"), 5);
    EXPECT_EQ(count(path, "SELECT count(*) FROM transfers"), 10);

    // A short log (all of it is its head) that grew replaces it too.
    const std::string small = "07/01/98 12:00 COM-AND loaded\n";
    import(path, log_of("small.log", small), {sample_month(2001, 1)}, mode);
    EXPECT_EQ(import(path, log_of("small.log", small + "02/01/01 12:00 x\n"), {sample_month(2001, 1)}, mode).replaced,
              std::vector<std::string>{"small.log"});
    EXPECT_EQ(count(path, "SELECT count(*) FROM months WHERE year = 2001"), 1);
    // A replaced import leaves no row of any table behind.
    EXPECT_EQ(count(path, "SELECT count(*) FROM pragma_foreign_key_check"), 0);
    EXPECT_EQ(count(path, "SELECT count(*) FROM services"), count(path, "SELECT count(*) FROM months") * 2);
  }
}

TEST(Archive, RefusesWhatIsNotItsOwnAndLeavesItUntouched) {
  ScratchDir dir;
  const std::string text = dir.file("notes.txt");
  { std::ofstream(text) << "these are my notes, not a database; there are a few lines of them here\n"; }
  const std::string newer = dir.file("newer.db");
  const std::string foreign = dir.file("foreign.db");
  {
    SqliteConnection db;
    std::string error;
    ASSERT_TRUE(db.open(newer, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, error));
    const std::string marks = "CREATE TABLE logs (id); PRAGMA user_version = " +
                              std::to_string(archive_schema_version + 1) +
                              "; PRAGMA application_id = " + std::to_string(archive_application_id) + ";";
    ASSERT_TRUE(db.exec(marks.c_str(), error)) << error;
    ASSERT_TRUE(db.open(foreign, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, error));
    ASSERT_TRUE(db.exec("CREATE TABLE recipes (name TEXT)", error)) << error;
  }
  const struct {
    std::string path;
    const char* words;
  } cases[] = {
      {text, " is not an SQLite database, not a tallex archive"},
      {newer, " has archive schema version 5, newer than this tallex knows (4); use a newer tallex"},
      {foreign, " is an SQLite database of another program, not a tallex archive"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const std::string before = file_bytes(c.path);
    std::string error;
    ArchiveWriter writer;
    EXPECT_FALSE(writer.open(c.path, error));
    EXPECT_EQ(error, c.path + c.words);
    ArchiveReader reader;
    EXPECT_FALSE(reader.open(c.path, error));
    EXPECT_EQ(error, c.path + c.words);
    EXPECT_EQ(file_bytes(c.path), before);
    EXPECT_FALSE(fs::exists(c.path + "-wal"));
    EXPECT_FALSE(fs::exists(c.path + "-journal"));
  }
  std::string error;
  ArchiveReader reader;
  EXPECT_FALSE(reader.open(dir.file("missing.db"), error));
  EXPECT_FALSE(fs::exists(dir.file("missing.db")));
}

TEST(Archive, AnOlderArchiveIsBroughtUpToDateByTheNextImport) {
  ScratchDir dir;
  const std::string path = dir.file("a.db");
  {
    SqliteConnection db;
    std::string error;
    ASSERT_TRUE(db.open(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, error));
    ASSERT_TRUE(migrate_archive(db.get(), 0, 1, error)) << error;
  }
  import(path, log_of("one.log", "one\n"), {sample_month(1990, 1)});
  EXPECT_EQ(count(path, "PRAGMA user_version"), archive_schema_version);
  import(path, log_of("two.log", "two\n"), {sample_month(1990, 1)});
  EXPECT_EQ(count(path, "SELECT calls FROM years WHERE year = 1990"), 2 * (199001 + 1));
  EXPECT_EQ(read_back(path).months.size(), 2u);
}

TEST(Archive, RowsOfAnOlderArchiveTakeTheLogsDateAndTimeFromTheirOwn) {
  ScratchDir dir;
  const std::string path = dir.file("a.db");
  {
    SqliteConnection db;
    std::string error;
    ASSERT_TRUE(db.open(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, error));
    ASSERT_TRUE(migrate_archive(db.get(), 0, 3, error)) << error;
    ASSERT_TRUE(db.exec("INSERT INTO logs VALUES (1, 'old.log', 4, 'old', 1, x'6f6c640a', '1999-01-01T00:00:00Z');"
                        "INSERT INTO months (id, log_id, sequence, year, month, complete, calls, connections,"
                        " connect_seconds, transfers, uploads, upload_bytes, upload_seconds, downloads, download_bytes,"
                        " download_seconds, bytes, seconds, aborts, accessories, report_transfers, report_aborts,"
                        " report_accessories, capped) VALUES (1, 1, 1, 1998, 7, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,"
                        " 0, 0, 2, 0, 0, 2, 0);"
                        "INSERT INTO accessories (month_id, at, service, name, file) VALUES"
                        " (1, '1998-07-04T14:07', '', 'Editor', 'A.TXT'), (1, '', '', 'Editor', 'B.TXT');",
                        error))
        << error;
  }
  import(path, log_of("new.log", "new\n"), {});
  const ArchiveContent back = read_back(path);
  ASSERT_EQ(back.months.size(), 1u);
  ASSERT_EQ(back.months[0].accessories.size(), 2u);
  const ArchiveAccessory& dated = back.months[0].accessories[0];
  EXPECT_EQ(dated.ordinal, 0);  // no place: the table's order stands
  EXPECT_EQ(dated.log_date, "07/04/98");
  EXPECT_EQ(dated.log_time, "14:07");
  EXPECT_EQ(back.months[0].accessories[1].log_date, "");  // no date to take it from
}

// Ends the test process's child without running the parent's teardown.
[[noreturn]] void child_exit(bool ok) { ::_exit(ok ? 0 : 1); }

int wait_status(pid_t pid) {
  int status = 0;
  ::waitpid(pid, &status, 0);
  return status;
}

TEST(Archive, TwoRunsAtOnceBothLand) {
  for (const WriterMode& mode : {writer_modes[0], writer_modes[2]}) {
    SCOPED_TRACE(mode.name);
    const bool direct = mode.landing == ArchiveLanding::direct;
    ScratchDir dir;
    const std::string path = dir.file("a.db");
    import(path, log_of("first.log", "first\n"), {sample_month(1990, 1)});
    // While a connection holds the archive's write lock, three runs start:
    // they wait for it and then for each other (staged runs when they
    // finish, direct ones when they open). The same log twice at once
    // still lands once. (The children are forked before the holder opens:
    // a connection must not cross a fork.)
    const char* names[] = {"a.log", "b.log", "b.log"};
    int go[2], ready[2];
    ASSERT_EQ(::pipe(go), 0);
    ASSERT_EQ(::pipe(ready), 0);
    std::vector<pid_t> children;
    for (const char* name : names) {
      const pid_t pid = ::fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) {
        char byte;
        ArchiveWriter writer(mode.landing, mode.threaded);
        std::string words;
        ArchiveImport result;
        bool ok = ::read(go[0], &byte, 1) == 1;
        if (direct) ok = ok && ::write(ready[1], "r", 1) == 1;
        ok = ok && writer.open(path, words);
        for (int month = 1; ok && month <= 3; ++month) {
          const ArchivedMonth m = sample_month(1991, month, 50);
          for (const ArchiveTransfer& t : m.transfers) ok = ok && writer.add_transfer(t, words);
          ok = ok && writer.end_month(m.month, m.sums, words);
        }
        if (!direct) ok = ok && ::write(ready[1], "r", 1) == 1;
        ok = ok && writer.finish(log_of(name, std::string(name) + "\n"), result, words);
        if (!ok) std::fprintf(stderr, "%s\n", words.c_str());
        child_exit(ok);
      }
      children.push_back(pid);
    }
    SqliteConnection holder;
    std::string error;
    ASSERT_TRUE(holder.open(path, SQLITE_OPEN_READWRITE, error));
    ASSERT_TRUE(holder.exec("BEGIN IMMEDIATE", error)) << error;
    ASSERT_EQ(::write(go[1], "ggg", 3), 3);
    for (std::size_t i = 0; i < children.size(); ++i) {
      char byte;
      ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    }
    ASSERT_TRUE(holder.exec("COMMIT", error)) << error;
    holder.close();
    for (pid_t pid : children) EXPECT_EQ(wait_status(pid), 0);
    for (int fd : {go[0], go[1], ready[0], ready[1]}) ::close(fd);
    EXPECT_EQ(count(path, "SELECT count(*) FROM logs"), 3);
    EXPECT_EQ(count(path, "SELECT count(*) FROM months WHERE year = 1991"), 6);
    EXPECT_EQ(count(path, "SELECT count(*) FROM transfers"), 2 + 2 * 3 * 50);
    EXPECT_EQ(count(path, "SELECT count(*) FROM logs WHERE name = 'b.log'"), 1);
  }
}

TEST(Archive, AFailedInsertEndsTheImportAndLeavesTheArchiveAsItWas) {
  for (const WriterMode& mode : writer_modes) {
    SCOPED_TRACE(mode.name);
    ScratchDir dir;
    const std::string path = dir.file("a.db");
    import(path, log_of("the.log", "the log\n"), {sample_month(1995, 5)});
    const ArchiveContent before = read_back(path);
    // The bad row comes first and many good ones after it: an insert that
    // fails behind the caller's back is told at a later call.
    ArchivedMonth m = sample_month(1996, 1, 1500);
    m.aborts[0].kind = "neither";  // the table's check refuses it
    ArchiveWriter writer(mode.landing, mode.threaded);
    std::string error;
    ArchiveImport result;
    ASSERT_TRUE(writer.open(path, error)) << error;
    bool ok = writer.add_abort(m.aborts[0], error);
    for (const ArchiveTransfer& t : m.transfers) ok = ok && writer.add_transfer(t, error);
    ok = ok && writer.end_month(m.month, m.sums, error);
    ok = ok && writer.finish(log_of("new.log", "new\n"), result, error);
    EXPECT_FALSE(ok);
    EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << error;
    EXPECT_NE(error.find("CHECK constraint failed"), std::string::npos) << error;
    EXPECT_EQ(read_back(path), before);
    EXPECT_EQ(import(path, log_of("new.log", "new\n"), {sample_month(1996, 1)}, mode).replaced.size(), 0u);
  }
}

// A child that imports one log and stops where it is told: while its rows
// go in (a direct run holds the archive's write lock then), or in the
// archive's transaction just before its commit (a commit hook on every
// connection it opens, which the auto extension sets).
enum class StopAt { Rows, BeforeCommit };

int stop_signal_fd = -1;

int hold_before_commit(void*) {
  (void)!::write(stop_signal_fd, "s", 1);
  for (;;) ::pause();
}

// A staged run's staging transaction commits too; only the archive's own is held.
int hold_archive_commit(void* db) {
  return sqlite3_txn_state(static_cast<sqlite3*>(db), "main") == SQLITE_TXN_WRITE ? hold_before_commit(db) : 0;
}

int install_hold(sqlite3* db, char**, const sqlite3_api_routines*) {
  sqlite3_commit_hook(db, hold_archive_commit, db);
  return SQLITE_OK;
}

TEST(Archive, AKilledRunLeavesTheArchiveAsItWas) {
  for (const WriterMode& mode : {writer_modes[0], writer_modes[2], writer_modes[3]})
    for (StopAt stop : {StopAt::Rows, StopAt::BeforeCommit}) {
      SCOPED_TRACE(std::string(mode.name) + (stop == StopAt::Rows ? ", its rows going in" : ", before commit"));
      ScratchDir dir;
      const std::string path = dir.file("a.db");
      const std::string text = "the log\n";
      import(path, log_of("the.log", text), {sample_month(1995, 5)});
      const ArchiveContent before = read_back(path);
      int stopped[2];
      ASSERT_EQ(::pipe(stopped), 0);
      const pid_t pid = ::fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) {
        stop_signal_fd = stopped[1];
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(install_hold));
        ArchiveWriter writer(mode.landing, mode.threaded);
        std::string words;
        ArchiveImport result;
        bool ok = writer.open(path, words);
        // The same log grown: its finish deletes the import above first.
        // Rows past the page cache, so that a direct run has written
        // uncommitted pages into the archive's WAL when it is killed.
        for (int month = 5; ok && month <= 8; ++month) {
          const ArchivedMonth m = sample_month(1995, month, 5000);
          for (const ArchiveTransfer& t : m.transfers) ok = ok && writer.add_transfer(t, words);
          ok = ok && writer.end_month(m.month, m.sums, words);
        }
        if (ok && stop == StopAt::Rows) hold_before_commit(nullptr);
        ok = ok && writer.finish(log_of("the.log", text + "more\n"), result, words);
        child_exit(false);  // it was to be killed first
      }
      char byte;
      ASSERT_EQ(::read(stopped[0], &byte, 1), 1);
      if (mode.landing == ArchiveLanding::direct && !mode.threaded) {
        EXPECT_GT(fs::file_size(path + "-wal"), 1000000u);
      }
      ::kill(pid, SIGKILL);
      const int status = wait_status(pid);
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
      ::close(stopped[0]);
      ::close(stopped[1]);
      EXPECT_EQ(read_back(path), before);
      // And the archive takes the next run as usual.
      EXPECT_EQ(import(path, log_of("the.log", text + "more\n"), {sample_month(1995, 6)}, mode).replaced,
                std::vector<std::string>{"the.log"});
    }
}

// A new archive is written with a rollback journal, not a WAL: killed, it
// is left with no import (the next run rolls the journal back and imports
// anew); landed, it keeps a WAL and nothing is left beside it.
TEST(Archive, AKilledFirstImportLeavesNoImportAndALandedOneKeepsAWal) {
  for (const WriterMode& mode : writer_modes) {
    SCOPED_TRACE(mode.name);
    ScratchDir dir;
    const std::string path = dir.file("a.db"), clean = dir.file("clean.db");
    int stopped[2];
    ASSERT_EQ(::pipe(stopped), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      stop_signal_fd = stopped[1];
      sqlite3_auto_extension(reinterpret_cast<void (*)()>(install_hold));
      ArchiveWriter writer(mode.landing, mode.threaded);
      std::string words;
      ArchiveImport result;
      bool ok = writer.open(path, words);
      // Past the page cache: pages of the import are in the file when it is killed.
      const ArchivedMonth m = sample_month(1995, 5, 20000);
      for (const ArchiveTransfer& t : m.transfers) ok = ok && writer.add_transfer(t, words);
      ok = ok && writer.end_month(m.month, m.sums, words) && writer.finish(log_of("the.log", "x\n"), result, words);
      child_exit(false);  // held before its commit, to be killed there
    }
    char byte;
    ASSERT_EQ(::read(stopped[0], &byte, 1), 1);
    EXPECT_TRUE(fs::exists(path + "-journal"));
    ::kill(pid, SIGKILL);
    wait_status(pid);
    ::close(stopped[0]);
    ::close(stopped[1]);
    {
      // Read before any import rolls the journal back: as empty as it was.
      ArchiveReader reader;
      std::string why;
      EXPECT_FALSE(reader.open(path, why));
      EXPECT_NE(why.find("is empty, not a tallex archive"), std::string::npos) << why;
    }
    const std::vector<ArchivedMonth> months = {sample_month(1995, 6), sample_month(1995, 7)};
    import(path, log_of("other.log", "y\n"), months, mode);
    for (const char* beside : {"-journal", "-wal", "-shm"}) EXPECT_FALSE(fs::exists(path + beside)) << beside;
    import(clean, log_of("other.log", "y\n"), months, mode);
    // The two imports are the same but for the second each was made in.
    ArchiveContent after_kill = read_back(path), without = read_back(clean);
    for (ArchiveContent* c : {&after_kill, &without})
      for (ArchiveLog& log : c->logs) log.imported_at.clear();
    EXPECT_EQ(after_kill, without);
    SqliteConnection db;
    std::string error;
    ASSERT_TRUE(db.open(path, SQLITE_OPEN_READONLY, error)) << error;
    SqliteStatement mode_query;
    ASSERT_TRUE(mode_query.prepare(db.get(), "PRAGMA journal_mode", error)) << error;
    ASSERT_EQ(mode_query.step(), SQLITE_ROW);
    EXPECT_EQ(mode_query.text(0), "wal");
  }
}

}  // namespace
