// The VK session commands of the bridge: vk_session_status, vk_sign_out and vk_open_login, over the
// window and cookie store that only the OS layer can reach.
#pragma once

#include <functional>

#include "lib/bridge/dispatcher.h"
#include "vk_session/site_error.h"

namespace zeyo::vk {

// The VK login window and the shared profile's VK cookies. Every call and callback is on the UI thread.
class SessionWindows {
 public:
  virtual ~SessionWindows() = default;
  // Whether the profile holds a VK sign-in; false when the cookies cannot be read.
  virtual void status(std::function<void(bool signed_in)> done) = 0;
  // Deletes every VK cookie, announces "vk-session-changed" (false), then answers; a status read after the
  // answer says false.
  virtual void sign_out(std::function<void(std::optional<SiteError>)> done) = 0;
  // Opens the login window, or brings the open one forward.
  virtual std::optional<SiteError> open_login() = 0;
};

// Replaces the plain answers of lib/bridge/commands.cpp with the real commands. `windows` must outlive the
// dispatcher's use of them.
void add_vk_session_commands(bridge::Dispatcher& d, SessionWindows& windows);

}  // namespace zeyo::vk
