// State and services shared by every handler and command for the life of the process. Created before
// any window exists; commands reach it from the bridge's thread, so everything here is thread-safe.
#pragma once

#include <atomic>
#include <functional>
#include <string_view>

#include "lib/deep_links.h"
#include "lib/identity.h"
#include "platform/platform.h"

namespace zeyo {

struct ShellState {
  // Read by the main window's close handler, written by the set_close_to_tray command.
  std::atomic<bool> close_to_tray{true};
};

struct ShellContext {
  explicit ShellContext(platform::Platform& p) : platform(p) {}

  platform::Platform& platform;
  ShellState state;
  DeepLinks deep_links{std::string(identity::kDeepLinkScheme)};

  // Delivers a shell event (name, JSON payload text) to the pages. Set once during start-up, before the
  // run loop: by default to the main window, by the command bridge to its listener-aware router.
  std::function<void(std::string_view event, std::string_view payload_json)> emit;
};

}  // namespace zeyo
