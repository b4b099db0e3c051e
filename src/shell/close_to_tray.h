// Closing the main window hides it to the tray while the page's preference asks for that; every other
// window, and the main one with the preference off, closes as usual.
#pragma once

#include <atomic>
#include <string_view>

#include "lib/identity.h"
#include "lib/shell_context.h"

namespace zeyo::shell {

inline constexpr std::string_view kHiddenToTrayEvent = "zeyo-hidden-to-tray";

enum class CloseOutcome { kClose, kHideToTray };

// The flag is read once per close request; the bridge's thread may write it at any moment.
inline CloseOutcome decide_close(std::string_view window_label, const std::atomic<bool>& close_to_tray) {
  if (window_label != identity::kMainWindowLabel) return CloseOutcome::kClose;
  return close_to_tray.load() ? CloseOutcome::kHideToTray : CloseOutcome::kClose;
}

// Installed before any window exists. Hiding and the event are best effort: the close stays cancelled
// whatever they answer, so the page (its timers and sockets) keeps running.
inline void install_close_handler(ShellContext& context) {
  context.platform.windows.set_close_request_handler([&context](platform::Window& window) {
    if (decide_close(window.label(), context.state.close_to_tray) == CloseOutcome::kClose) return true;
    (void)window.hide();
    if (context.emit) context.emit(kHiddenToTrayEvent, nullptr);
    return false;
  });
}

}  // namespace zeyo::shell
