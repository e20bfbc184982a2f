#include "console/early_writeback.h"

#include <fcntl.h>
#include <unistd.h>

namespace console {

void EarlyWriteback::watch(const std::string& path) { files_.push_back({path, -1}); }

void EarlyWriteback::start_writes() {
  for (Watched& w : files_) {
    // Read-only is enough: writeback works on the file, whoever wrote it.
    if (w.fd < 0) w.fd = ::open(w.path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (w.fd >= 0) ::sync_file_range(w.fd, 0, 0, SYNC_FILE_RANGE_WRITE);
  }
}

void EarlyWriteback::clear() {
  for (Watched& w : files_)
    if (w.fd >= 0) ::close(w.fd);
  files_.clear();
}

}  // namespace console
