// XFERCLOK: times a file-transfer command and logs it for TALLEX.
#include <string>
#include <vector>

#include "timer/system_services.h"
#include "timer/xferclok.h"

int main(int argc, char** argv) {
  reopen_closed_standard_descriptors();
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return run_xferclok(args, real_timer_system());
}
