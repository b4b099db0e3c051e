// A fresh copy once this process has ended, on Linux: a small waiter reads a pipe whose only writer is this
// process and execs the program when it closes, which happens when the process ends, reaped or not.
#pragma once

#include "platform/relauncher.h"

namespace zeyo::linux_platform {

class WaiterRelauncher final : public platform::Relauncher {
 public:
  Status start_after_exit(const std::string& executable, const std::vector<std::string>& args) override;
};

}  // namespace zeyo::linux_platform
