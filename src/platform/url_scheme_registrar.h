// Registers the application as the handler of its URL scheme for the current user.
//   Windows: HKCU\Software\Classes\<scheme> ("URL:<scheme> protocol", URL Protocol, DefaultIcon, command).
//   Linux:   <id>.desktop in $XDG_DATA_HOME/applications with x-scheme-handler/<scheme>, set as default.
#pragma once

#include <string>
#include <string_view>

#include "lib/result.h"

namespace zeyo::platform {

class UrlSchemeRegistrar {
 public:
  virtual ~UrlSchemeRegistrar() = default;
  // `executable` is the full path of the running program.
  virtual Status register_scheme(std::string_view scheme, const std::string& executable) = 0;
};

}  // namespace zeyo::platform
