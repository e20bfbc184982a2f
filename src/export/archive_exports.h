// --from-sqlite FILE: the CSV, JSON and HTML exports made from the archive
// alone, no log read. Each month is given to the exporters as a run over its
// log would give it; a month that several logs hold is given once, summed,
// as the archive's month_totals view sums it (its rows one log after the
// other, its names merged).
#pragma once

#include <string>

#include "export/archive_reader.h"
#include "export/month_figures.h"

struct ArchiveExportTargets {
  std::string csv_dir;    // empty: none
  std::string json_path;  // "-": standard output
  std::string html_path;
};

// The month as the exports take it.
MonthFigures figures_of_archived(const ArchivedMonth& m);
// Adds `more` (the same month of another log) into `into`.
void add_month_figures(MonthFigures& into, const MonthFigures& more);

// False with `error` set (the file and why); what was asked for is then left as it was.
bool export_archive(const std::string& archive, const ArchiveMonthRange& range, const ArchiveExportTargets& to,
                    std::string& error);
