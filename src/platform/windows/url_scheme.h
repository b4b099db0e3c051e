// Per-user registration of the deep-link scheme under HKCU\Software\Classes.
#pragma once

#include "platform/url_scheme_registrar.h"

namespace zeyo::platform::windows {

class UrlSchemeRegistry final : public zeyo::platform::UrlSchemeRegistrar {
 public:
  Status register_scheme(std::string_view scheme, const std::string& executable) override;
};

}  // namespace zeyo::platform::windows
