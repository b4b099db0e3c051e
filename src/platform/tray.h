// The tray icon. What it shows is the feature's (shell/tray_menu.h); the system only draws it and reports
// which item was chosen.
//   Windows: a notification-area icon (platform/windows/tray.h).
//   Linux:   an Ayatana AppIndicator (platform/linux/tray.h).
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "lib/result.h"

namespace zeyo::platform {

struct TrayMenu {
  std::string id;  // the icon's name, for systems that keep one
  std::string tooltip;
  std::vector<std::string> items;  // the menu's texts, top first
  std::size_t primary = 0;         // the item a left click on the icon chooses
};

class Tray {
 public:
  virtual ~Tray() = default;
  // Puts the icon up; `on_choice` runs on the UI thread with the index of each chosen item. The icon goes
  // with the object.
  virtual Status show(const TrayMenu& menu, std::function<void(std::size_t item)> on_choice) = 0;
};

}  // namespace zeyo::platform
