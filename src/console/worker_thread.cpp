/*
 * Starts helper threads whose signal mask is already set at their first instruction, by changing
 * the caller's own mask around the thread's creation.
 */
#include "console/worker_thread.h"

#include <pthread.h>
#include <sched.h>
#include <signal.h>

namespace console {

bool several_processors() {
  cpu_set_t cpus;
  CPU_ZERO(&cpus);
  return ::sched_getaffinity(0, sizeof cpus, &cpus) == 0 && CPU_COUNT(&cpus) > 1;
}

std::thread start_worker(std::function<void()> work) {
  sigset_t all, before;
  // A new thread inherits its creator's mask, so blocking before creation leaves no moment in
  // which the worker could take a signal.
  sigfillset(&all);
  ::pthread_sigmask(SIG_SETMASK, &all, &before);
  std::thread worker(std::move(work));
  ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return worker;
}

std::thread start_file_writer(std::function<void()> work) {
  sigset_t main_mask;
  ::pthread_sigmask(SIG_BLOCK, nullptr, &main_mask);
  // Asked in the calling thread, because inside the worker the signal is blocked either way.
  const bool size_limit_blocked = sigismember(&main_mask, SIGXFSZ) == 1;
  return start_worker([work = std::move(work), size_limit_blocked] {
    if (!size_limit_blocked) {
      sigset_t size_limit;
      sigemptyset(&size_limit);
      sigaddset(&size_limit, SIGXFSZ);
      ::pthread_sigmask(SIG_UNBLOCK, &size_limit, nullptr);
    }
    work();
  });
}

}  // namespace console
