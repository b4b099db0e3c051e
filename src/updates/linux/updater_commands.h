// The update operations of the main window's bridge on Linux.
#pragma once

#include <string>

namespace zeyo::linux_platform {

class ShellBridge;

struct UpdaterOptions {
  std::string feed_url;
  std::string public_key;
  std::string current_version;
};

void add_updater_builtins(ShellBridge& bridge, const UpdaterOptions& options);

}  // namespace zeyo::linux_platform
