// The tray icon on Linux: an Ayatana AppIndicator (the StatusNotifierItem protocol) with the shared menu.
// Panels that host such items show the icon and the menu; with no host the indicator quietly waits for one.
#pragma once

#include <functional>
#include <string>

#include "shell/tray_menu.h"

typedef struct _AppIndicator AppIndicator;
typedef struct _GtkWidget GtkWidget;

namespace zeyo::linux_platform {

class LinuxTray {
 public:
  struct Options {
    std::string icon_path;  // a PNG file; empty: a generic application icon
    std::function<void(shell::TrayAction)> on_action;
  };

  explicit LinuxTray(Options options);
  ~LinuxTray();  // takes the icon off the panel
  LinuxTray(const LinuxTray&) = delete;
  LinuxTray& operator=(const LinuxTray&) = delete;

 private:
  Options options_;
  AppIndicator* indicator_ = nullptr;
  GtkWidget* menu_ = nullptr;
};

// Writes the icon's PNG bytes to `path` unless it already holds them; false when it cannot.
bool write_icon_file(const std::string& path, const std::string& png);

}  // namespace zeyo::linux_platform
