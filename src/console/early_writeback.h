// Starts the disk writes of a file that is still growing, so that the sync
// that will make it durable has little left to wait for: a large write
// synced only at its end otherwise waits there for all of it. Nothing here
// syncs or orders anything; the writer's own syncs keep their meaning.
//
//   EarlyWriteback early;
//   early.watch(path);     // and any number of files beside it
//   ... write ...; early.start_writes();   // from time to time
#pragma once

#include <string>
#include <vector>

namespace console {

class EarlyWriteback {
 public:
  EarlyWriteback() = default;
  EarlyWriteback(const EarlyWriteback&) = delete;
  EarlyWriteback& operator=(const EarlyWriteback&) = delete;
  ~EarlyWriteback() { clear(); }

  // The file at `path`, once it exists (a file that another program makes
  // later, as a database makes its journal, is looked for at each start).
  void watch(const std::string& path);
  // Starts writing what the watched files hold so far, without waiting.
  void start_writes();
  void clear();

 private:
  struct Watched {
    std::string path;
    int fd = -1;
  };
  std::vector<Watched> files_;
};

}  // namespace console
