// Hands a verified update to its Windows installer, which asks nothing, replaces the program and starts it
// again.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "lib/result.h"
#include "updates/launch.h"

namespace zeyo::platform::windows {

// The arguments this process was started with, without the program.
std::vector<std::string> current_arguments();

// Writes the installer into a fresh folder under the user's temporary folder and starts it passively with
// ShellExecuteW. On success the caller ends the application at once with exit code 0.
Status hand_over_update(updates::InstallerKind kind, const std::string& file_name,
                        std::span<const unsigned char> installer, const std::vector<std::string>& app_args);

}  // namespace zeyo::platform::windows
