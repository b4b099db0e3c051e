// The dock's count and the window's attention mark on Linux: the launcher-entry D-Bus signal docks and
// panels listen to, and the window manager's urgency hint (no count of flashes exists on X11).
#pragma once

#include "platform/linux/window_operations.h"
#include "platform/taskbar.h"

namespace zeyo::linux_platform {

class LauncherTaskbar final : public platform::Taskbar {
 public:
  explicit LauncherTaskbar(FindGtkWindow find_window) : find_window_(std::move(find_window)) {}

  std::optional<platform::ServiceError> set_badge_count(std::optional<std::int64_t> count) override;
  void request_attention(std::string_view window_label,
                         std::optional<platform::AttentionLevel> level) override;

 private:
  FindGtkWindow find_window_;
};

}  // namespace zeyo::linux_platform
