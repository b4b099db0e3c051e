// Handing addresses and files to the user's own programs. The caller decides which addresses may go out.
//   Windows: ShellExecuteW (not written yet).
//   Linux:   GIO's default handlers and the file manager's D-Bus interface (platform/linux/opener.h).
#pragma once

#include <functional>
#include <string>

#include "lib/result.h"

namespace zeyo::platform {

class Opener {
 public:
  // Success, or the system's own text of why it failed.
  using Done = std::function<void(Status)>;
  virtual ~Opener() = default;
  // Opens the address with the user's default program for its scheme.
  virtual void open_url(const std::string& url, Done done) = 0;
  // Shows an existing file or folder (an absolute path) in the file manager, selected where it can be.
  virtual void reveal(const std::string& path, Done done) = 0;
};

}  // namespace zeyo::platform
