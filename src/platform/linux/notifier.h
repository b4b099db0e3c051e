// System notifications through the freedesktop notification service (org.freedesktop.Notifications on
// the session bus). Asynchronous: the answer arrives on the main loop.
#pragma once

#include <string>

#include "platform/notifier.h"

namespace zeyo::linux_platform {

class DesktopNotifier final : public platform::Notifier {
 public:
  struct Sender {
    std::string app_name;       // shown by the notification server as the sender
    std::string desktop_entry;  // the application's desktop entry id, without ".desktop"
    std::string icon;           // a file path or icon name; may be empty
  };
  explicit DesktopNotifier(Sender sender) : sender_(std::move(sender)) {}

  void notify(const platform::Notification& notification, Done done) override;

 private:
  Sender sender_;
};

}  // namespace zeyo::linux_platform
