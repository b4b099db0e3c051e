// The built-in operations pages call, with their argument checks and texts, written once over the
// platform's small interfaces so every OS host answers them alike. The permission table (permissions.h)
// decides which window may call which; these handlers answer for the sender's own window.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "lib/bridge/dispatcher.h"
#include "platform/autostart.h"
#include "platform/notifier.h"
#include "platform/opener.h"
#include "platform/relauncher.h"
#include "platform/taskbar.h"
#include "platform/window_operations.h"

namespace zeyo::bridge {

// What the operations work on. The interfaces must outlive the dispatcher; the optional ones may be null.
struct BuiltinServices {
  std::string app_name;
  std::string app_version;
  platform::WindowOperations& windows;
  platform::Taskbar& taskbar;
  platform::Notifier& notifier;
  platform::Opener& opener;
  platform::Autostart* autostart = nullptr;    // none: its operations answer that it is not available
  platform::Relauncher* relauncher = nullptr;  // none (or no executable, no quit): no restart
  std::string executable;                      // what a restart starts
  std::vector<std::string> launch_args;        // this process's own, program first
  std::function<std::optional<std::vector<std::string>>()> deep_link_current;
  std::function<void()> quit;  // ends the run loop
};

// window_*, webview_set_zoom: the sender's window and view; prepare_video_drawing.
void add_window_commands(Dispatcher& d, const BuiltinServices& services);
// app_*, autostart_*, deep_link_get_current, notification_*, opener_*, process_restart.
void add_desktop_commands(Dispatcher& d, const BuiltinServices& services);

inline void add_builtin_commands(Dispatcher& d, const BuiltinServices& services) {
  add_window_commands(d, services);
  add_desktop_commands(d, services);
}

// A desktop service's failure as the page reads it: "Could not reach the session bus: …" when the service
// was out of reach, else `what_failed` ("Could not set the badge: ") and the system's text.
std::string service_failure(const platform::ServiceError& e, std::string_view what_failed);

// What a restarted copy is given: only the test driver's flag. The link or --autostart that started this
// copy must not act a second time.
std::vector<std::string> restart_arguments(const std::vector<std::string>& launch_args);

}  // namespace zeyo::bridge
