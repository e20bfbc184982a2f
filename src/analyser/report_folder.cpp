#include "analyser/report_folder.h"

#include <filesystem>
#include <system_error>

#include "analyser/month_range.h"
#include "analyser/tallex.h"

std::string year_folder(const char* year_digits) {
  const int year = log_year(year_digits[0], year_digits[1]);
  return year < 0 ? std::string("0000") : std::to_string(year);
}

std::string report_path_of(Tallex& t, const char* name) {
  std::string dir = t.stats.opts.output_dir;
  if (t.archive.by_year) {
    dir = (dir.empty() ? std::string() : dir + '/') + year_folder(t.driver.year_digits);
    // A folder that cannot be made shows as the report that cannot be opened.
    std::error_code ignored;
    std::filesystem::create_directory(dir, ignored);
  }
  return dir.empty() ? std::string(name) : dir + '/' + name;
}
