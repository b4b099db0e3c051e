// Starting a fresh copy of the application once this one has ended (so the single-instance check lets it
// in). The caller ends the run loop right after a success.
//   Linux: a small waiter process that execs the program when this process's pipe closes.
#pragma once

#include <string>
#include <vector>

#include "lib/result.h"

namespace zeyo::platform {

class Relauncher {
 public:
  virtual ~Relauncher() = default;
  // An error carries the system's own text.
  virtual Status start_after_exit(const std::string& executable, const std::vector<std::string>& args) = 0;
};

}  // namespace zeyo::platform
