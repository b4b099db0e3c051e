// What the downloaded file is and how the Windows installer is started with it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "lib/result.h"
#include "updates/launch.h"

namespace zeyo::updates {

struct Installer {
  InstallerKind kind;
  std::string file_name;  // a bare file name, safe to put into our own folder
  std::vector<unsigned char> bytes;
};

// An installer executable, an MSI package, or a ZIP archive holding one of them (unpacked here).
// `url` names the file when it is not an archive.
Result<Installer> read_installer(std::vector<unsigned char> bytes, std::string_view url);

// The last path segment of `name`, reduced to letters, digits, '.', '-' and '_', never hidden or empty.
std::string safe_file_name(std::string_view name, std::string_view fallback);

}  // namespace zeyo::updates
