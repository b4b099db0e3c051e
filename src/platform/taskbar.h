// The application's presence in the taskbar or dock: a count on its icon, and asking for the user's
// attention on one window.
//   Windows: FlashWindowEx and the taskbar button's overlay icon (platform/windows/taskbar.h).
//   Linux:   the launcher-entry D-Bus signal docks listen to, and the window's urgency hint.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/service_error.h"

namespace zeyo::platform {

enum class AttentionLevel { kInformational, kCritical };

class Taskbar {
 public:
  virtual ~Taskbar() = default;
  // Shows `count` on the application's icon; none clears it.
  virtual std::optional<ServiceError> set_badge_count(std::optional<std::int64_t> count) = 0;
  // Marks the window until the user focuses it; none takes the mark away. The window exists (the caller
  // looked it up by its label first).
  virtual void request_attention(std::string_view window_label, std::optional<AttentionLevel> level) = 0;
  // Puts a small picture (PNG bytes) over the window's taskbar button; none takes it away. Systems without
  // such an overlay answer kUnsupported.
  virtual std::optional<ServiceError> set_overlay_icon(std::string_view window_label,
                                                       std::optional<std::vector<unsigned char>> png) {
    (void)window_label;
    (void)png;
    return ServiceError{ServiceError::Kind::kUnsupported, ""};
  }
};

}  // namespace zeyo::platform
