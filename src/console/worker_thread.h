// What every helper thread of the run shares: it is worth starting only
// where another processor can run it, and it never takes a signal (the
// main thread's handlers decide how a run ends).
#pragma once

#include <functional>
#include <thread>

namespace console {

// Whether the process may run on more than one processor: on one, a thread
// would only take turns with the analysis.
bool several_processors();

// Starts `work` in a thread with every signal blocked.
std::thread start_worker(std::function<void()> work);
// The same for a thread that writes the run's files, but for a file size
// limit: its signal acts on the thread's writes as on the main thread's
// (unless the run blocks it), so a limit ends the run as it did when those
// writes were made in line.
std::thread start_file_writer(std::function<void()> work);

}  // namespace console
