// The update's last step on Windows: the verified installer is started passively, and the application
// then ends so the installer can replace it.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "lib/result.h"
#include "updates/launch.h"

namespace zeyo::updates {

// Writes the installer into a fresh temporary folder and starts it with the passive command line of
// launch.h. On success the caller ends the application at once with exit code 0.
Status hand_over_update(InstallerKind kind, const std::string& file_name,
                        std::span<const unsigned char> installer, const std::vector<std::string>& app_args);

}  // namespace zeyo::updates
