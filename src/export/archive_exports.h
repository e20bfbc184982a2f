// --from-sqlite FILE: the CSV, JSON and HTML exports made from the archive
// alone, no log read, through the writers a run over the log uses: each
// archived row is handed to them as the log's ledger hands it (in the
// month's own order, its names as the log has them), and each month's
// figures are made the way the ledger makes them.
//
// A month that several logs hold is given once, summed, as the archive's
// month_totals view sums it: its counts added, its services, numbers and
// protocols merged by name (in the order they first came), its rows one
// log's after the other's, its averages taken over every transfer of both,
// and complete only when every log went past it. With `accumulate` (-A)
// every month of the range is one set of figures, as an -A run over the
// logs gives it.
#pragma once

#include <string>

#include "export/archive_reader.h"

struct ArchiveExportTargets {
  std::string csv_dir;    // empty: none
  std::string json_path;  // "-": standard output
  std::string html_path;
  bool accumulate = false;  // -A: the range's months as one
};

// False with `error` set (the file and why); what was asked for is then left as it was.
bool export_archive(const std::string& archive, const ArchiveMonthRange& range, const ArchiveExportTargets& to,
                    std::string& error);
