// How the Windows installer is started for a passive update. Plain C++, also built for Windows.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zeyo::updates {

// deb: a Debian package, handed to the system's own package installer on Linux.
enum class InstallerKind { exe, msi, deb };

struct Launch {
  std::string program;     // what ShellExecuteW opens with the verb "open"
  std::string parameters;  // one Windows command line
};

// Passive install: the installer asks nothing and starts the app again with its arguments.
Launch passive_launch(InstallerKind kind, const std::string& installer_path, const std::string& system_dir,
                      const std::vector<std::string>& app_args);

// One argument quoted so that the Windows command-line rules give it back unchanged.
std::string quote_argument(std::string_view arg);

}  // namespace zeyo::updates
