// Start with the system, straight into the tray (the entry passes --autostart).
//   Windows: HKCU ...\CurrentVersion\Run value "Zeyo" plus the StartupApproved\Run approval value.
//   Linux:   an XDG autostart entry in $XDG_CONFIG_HOME/autostart.
#pragma once

#include <string>

#include "lib/result.h"

namespace zeyo::platform {

class Autostart {
 public:
  virtual ~Autostart() = default;
  virtual Status enable(const std::string& executable) = 0;
  virtual Status disable() = 0;  // nothing to remove is not an error
  virtual Result<bool> is_enabled() = 0;
};

}  // namespace zeyo::platform
