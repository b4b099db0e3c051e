// The tray icon with the menu every system shares (shell/tray_menu.h).
//   Windows: a notification-area icon (not written yet).
//   Linux:   an Ayatana AppIndicator (platform/linux/tray.h).
#pragma once

#include <functional>

#include "lib/result.h"
#include "shell/tray_menu.h"

namespace zeyo::platform {

class Tray {
 public:
  virtual ~Tray() = default;
  // Puts the icon up; `on_action` runs on the UI thread for each menu choice. The icon goes with the object.
  virtual Status show(std::function<void(shell::TrayAction)> on_action) = 0;
};

}  // namespace zeyo::platform
