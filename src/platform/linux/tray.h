// The tray icon on Linux: an Ayatana AppIndicator (the StatusNotifierItem protocol) with the menu it is
// given. Panels that host such items show the icon and the menu; with no host the indicator quietly waits for
// one.
#pragma once

#include <functional>
#include <string>

#include "platform/linux/gobject_ptr.h"
#include "platform/tray.h"

typedef struct _AppIndicator AppIndicator;
typedef struct _GtkWidget GtkWidget;

namespace zeyo::linux_platform {

class LinuxTray final : public platform::Tray {
 public:
  explicit LinuxTray(std::string icon_path);  // a PNG file; empty or missing: a generic application icon
  ~LinuxTray() override;                      // takes the icon off the panel
  LinuxTray(const LinuxTray&) = delete;
  LinuxTray& operator=(const LinuxTray&) = delete;

  Status show(const platform::TrayMenu& menu, std::function<void(std::size_t item)> on_choice) override;

 private:
  void hide();

  std::string icon_path_;
  std::function<void(std::size_t)> on_choice_;
  GObjectPtr<AppIndicator> indicator_;
  GObjectPtr<GtkWidget> menu_;  // sunk: ours until destroyed
};

}  // namespace zeyo::linux_platform
