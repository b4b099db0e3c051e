// System notifications through the freedesktop notification service (org.freedesktop.Notifications on
// the session bus). Asynchronous: the answer arrives on the main loop.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace zeyo::linux_platform {

struct Notification {
  std::string app_name;       // shown by the notification server as the sender
  std::string desktop_entry;  // the application's desktop entry id, without ".desktop"
  std::string icon;           // a file path or icon name; may be empty
  std::string title;
  std::string body;
};

// `done` gets nothing on success, else an error text.
void send_notification(const Notification& n, std::function<void(std::optional<std::string> error)> done);

}  // namespace zeyo::linux_platform
