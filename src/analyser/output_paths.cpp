/*
 * Turns each output name into an identity that can be compared, a normalised absolute name plus
 * the device and inode of a file already there, and refuses a run in which two of them meet.
 * plan_outputs resolves the whole list, then holds each entry against the earlier ones, the logs
 * and the report place, stopping at the first clash. output_at puts one report path through the
 * same comparison.
 */
#include "analyser/output_paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace {

namespace fs = std::filesystem;

struct Looked {
  console::FileId id;
  bool device = false;
};

Looked look(int stat_result, const struct stat& st) {
  if (stat_result != 0) return {};
  return {{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino), true}, S_ISCHR(st.st_mode)};
}

Looked look_at(const std::string& path, bool follow_links) {
  struct stat st {};
  // lstat identifies a link itself, so an output that replaces the link is not taken for the file
  // it points to.
  return look(follow_links ? stat(path.c_str(), &st) : lstat(path.c_str(), &st), st);
}

Looked look_at(int fd) {
  struct stat st {};
  return look(fstat(fd, &st), st);
}

// A folder's name from the root, with the links of the folders that exist resolved.
fs::path folder_key(const fs::path& folder) {
  std::error_code ec;
  const fs::path absolute = fs::absolute(folder.empty() ? fs::path(".") : folder, ec);
  if (ec) return folder.lexically_normal();
  // weakly_canonical accepts a path whose tail does not exist, so a folder still to be made gets a
  // key too.
  const fs::path resolved = fs::weakly_canonical(absolute, ec);
  return (ec ? absolute : resolved).lexically_normal();
}

// The name as the output opens it: through a last link or not.
std::string name_key(const std::string& path, bool follow_links) {
  if (path == "-") return path;
  const fs::path p(path);
  if (follow_links) return folder_key(p).string();
  // With /tmp/l linking to /data/f this gives /tmp/l, where following the link gives /data/f.
  return (folder_key(p.parent_path()) / p.filename()).lexically_normal().string();
}

ResolvedOutput resolve(const OutputName& o) {
  const bool to_stdout = o.path == "-";
  const Looked looked = to_stdout ? look_at(STDOUT_FILENO) : look_at(o.path, o.follows_links);
  // Standard output is not marked a device: on a terminal, two outputs at "-" would otherwise pass
  // by the exemption in same_file.
  return {o.option + " " + o.path, name_key(o.path, o.follows_links), looked.id, looked.device && !to_stdout};
}

bool same_file(const ResolvedOutput& a, const ResolvedOutput& b) {
  // Several writers share a character device (two outputs on /dev/null).
  if (a.device && b.device) return false;
  // Keys match names whose file does not exist yet; ids match one file under two names, such as
  // hard links.
  return a.key == b.key || a.id == b.id;
}

bool is_year_folder(const std::string& name) {
  if (name.size() != 4) return false;
  for (const char c : name)
    if (c < '0' || c > '9') return false;
  return true;
}

// Whether a report of the run could be written at `key`.
bool in_report_place(const std::string& key, const ReportPlace& reports) {
  const fs::path p(key);
  if (!is_report_name(p.filename().string())) return false;
  const fs::path folder = folder_key(reports.folder);
  if (!reports.by_year) return p.parent_path() == folder;
  // With folder /r, /r/1997/STATS.037 is a report's place but /r/STATS.037 is not.
  return is_year_folder(p.parent_path().filename().string()) && p.parent_path().parent_path() == folder;
}

std::string report_place_text(const ReportPlace& reports) {
  std::string folder = reports.folder.empty() ? std::string(".") : reports.folder;
  if (reports.by_year) folder += (folder.back() == '/' ? "" : "/") + std::string("YYYY");
  return "STATS.MMY in " + folder;
}

}  // namespace

bool is_report_name(const std::string& name) {
  if (name.size() != 9 || name.compare(0, 6, "STATS.") != 0) return false;
  const char tens = name[6];
  const char ones = name[7];
  if (ones < '0' || ones > '9') return false;
  // Months 01 to 12: STATS.127 passes, STATS.007 and STATS.137 do not.
  return (tens == '0' && ones != '0') || (tens == '1' && ones <= '2');
}

OutputPlan plan_outputs(const std::vector<OutputName>& outputs, const std::vector<std::string>& logs, int log_fd,
                        const ReportPlace& reports) {
  OutputPlan plan;
  for (const OutputName& o : outputs) plan.outputs.push_back(resolve(o));
  for (std::size_t i = 0; i < plan.outputs.size(); ++i) {
    const ResolvedOutput& out = plan.outputs[i];
    for (std::size_t j = 0; j < i; ++j) {
      if (!same_file(plan.outputs[j], out)) continue;
      plan.refusal = "will not write " + plan.outputs[j].shown + " and " + out.shown + " into one file";
      return plan;
    }
    for (const std::string& log : logs) {
      // A log on standard input has no name to compare, so its open descriptor is looked at; a
      // named log is followed through links to the file really read.
      const Looked read = log == "-" ? look_at(log_fd) : look_at(log, true);
      if (out.device || !(read.id == out.id)) continue;
      plan.refusal = "will not write " + out.shown + " over the log " + (log == "-" ? "on standard input" : log);
      return plan;
    }
    if (out.key != "-" && in_report_place(out.key, reports)) {
      plan.refusal = "will not write " + out.shown + " where a month's report goes (" + report_place_text(reports) + ")";
      return plan;
    }
  }
  return plan;
}

const ResolvedOutput* output_at(const std::vector<ResolvedOutput>& outputs, const std::string& report_path) {
  // The report replaces its name: the name itself is compared, not a link's file.
  const ResolvedOutput report{"", name_key(report_path, false), look_at(report_path, false).id, false};
  for (const ResolvedOutput& out : outputs)
    if (same_file(out, report)) return &out;
  return nullptr;
}
