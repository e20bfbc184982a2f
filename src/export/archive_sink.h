// --sqlite FILE as a sink of the month pipeline: the classified events go
// into the archive's staging as they come (no month is held in memory),
// each month closes with its exact counts beside the report's capped ones,
// and only a run that read its log whole and failed nowhere finishes the
// import (see ArchiveWriter: everything lands at once, or nothing).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "export/archive_records.h"
#include "export/archive_writer.h"
#include "stats/month_sink.h"

struct ArchiveSinkHooks {
  // The log as the run read it, asked for once at the end.
  std::function<ArchiveLog()> log;
  // Whether the run may land in the archive: no failure told, no signal.
  std::function<bool()> run_whole;
  // A stderr line (an overlap with another log's month).
  std::function<void(const std::string&)> notice;
};

// `landing`: direct for a batch run (it ends in seconds: the archive is
// locked for the run and written as it goes), staged for a run that may
// last (see ArchiveLanding).
std::unique_ptr<MonthSink> make_archive_sink(const std::string& path, ArchiveSinkHooks hooks, ArchiveLanding landing);
