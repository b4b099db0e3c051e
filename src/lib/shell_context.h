// State and services shared by every handler and command for the life of the process. Created before
// any window exists; commands reach it from the bridge's thread, so everything here is thread-safe.
#pragma once

#include <atomic>
#include <functional>
#include <nlohmann/json.hpp>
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

  // Delivers a shell event to the pages that listen for it: the host sets it once during start-up, before
  // the run loop, to its command bridge. Unset (no bridge), events reach no page.
  std::function<void(std::string_view event, const nlohmann::json& payload)> emit;
};

}  // namespace zeyo
