// Addresses and files handed to the user's own programs through GIO's default handlers, and the file
// manager's D-Bus interface for showing a file.
#pragma once

#include <functional>
#include <string>

#include "platform/opener.h"

namespace zeyo::linux_platform {

// Opens an address with the user's default program (callers decide which schemes may go out); `done`
// gets the system's text on failure.
void open_external(const std::string& url, std::function<void(Status)> done);

// Opens an address the way app pages and the picker send links out: only the schemes pages may open,
// failures to the log.
void open_outside(const std::string& url);

class DesktopOpener final : public platform::Opener {
 public:
  void open_url(const std::string& url, Done done) override;
  void reveal(const std::string& path, Done done) override;
};

}  // namespace zeyo::linux_platform
