// The operating-system services the shell is assembled from. main() of each OS fills one of these with
// its implementations; tests fill it with fakes (tests/fakes/).
#pragma once

#include <functional>
#include <string>

#include "platform/autostart.h"
#include "platform/single_instance.h"
#include "platform/url_scheme_registrar.h"
#include "platform/window_system.h"

namespace zeyo::platform {

struct Platform {
  WindowSystem& windows;
  SingleInstance& single_instance;
  UrlSchemeRegistrar& url_scheme;
  Autostart& autostart;
  std::string executable;         // full path of the running program
  std::string current_directory;  // where the process was started
  std::string first_paint_file;   // the page's theme choice kept for the next start; empty: always dark
  std::function<bool()> system_prefers_dark;  // asked for a "system" choice; none: dark
};

}  // namespace zeyo::platform
