// Addresses and files handed to the user's own programs with ShellExecuteExW. Only web, mail and phone
// addresses go out (the rule every shell uses): anything else could start an arbitrary local handler.
#pragma once

#include "platform/opener.h"

namespace zeyo::platform::windows {

class ShellOpener final : public platform::Opener {
 public:
  void open_url(const std::string& url, Done done) override;
  // Explorer opens the folder with the item selected.
  void reveal(const std::string& path, Done done) override;
};

}  // namespace zeyo::platform::windows
