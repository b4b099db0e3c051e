// The application's presence in the taskbar or dock: a count on its icon, and asking for the user's
// attention on one window.
//   Windows: taskbar flash and overlay (not written yet).
//   Linux:   the launcher-entry D-Bus signal docks listen to, and the window's urgency hint.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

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
};

}  // namespace zeyo::platform
