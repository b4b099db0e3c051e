// System notifications.
//   Windows: toasts (not written yet).
//   Linux:   the freedesktop notification service on the session bus (platform/linux/notifier.h).
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/service_error.h"

namespace zeyo::platform {

struct Notification {
  std::string title;
  std::string body;  // other people's words: shown as plain text, never as markup
};

class Notifier {
 public:
  using Done = std::function<void(std::optional<ServiceError>)>;
  virtual ~Notifier() = default;
  // `done` runs on the UI thread once the system has shown the notification or failed to.
  virtual void notify(const Notification& notification, Done done) = 0;
};

}  // namespace zeyo::platform
