#include "analyser/report_folder.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

std::string year_folder(const LogMonth& month) {
  return month.year < 0 ? std::string("0000") : std::to_string(month.year);
}

std::string report_path_of(const std::string& output_dir, bool by_year, const LogMonth& month) {
  char name[16];
  std::snprintf(name, sizeof name, "STATS.%02d%c", month.month, month.year_ones);
  std::string dir = output_dir;
  if (by_year) {
    dir = (dir.empty() ? std::string() : dir + '/') + year_folder(month);
    // A folder that cannot be made shows as the report that cannot be opened.
    std::error_code ignored;
    std::filesystem::create_directory(dir, ignored);
  }
  return dir.empty() ? std::string(name) : dir + '/' + name;
}
