// Which cookies mean a VK sign-in, and what the login window does after each finished page load.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zeyo::vk {

using DomainList = std::span<const std::string_view>;

// VK's social-network domains, then VK Video's (Russian zone, international).
extern const DomainList kVkAllDomains;
extern const DomainList kVkIdDomains;
extern const DomainList kVkVideoDomains;
// The second-level name both VK Video domains share: a page whose host contains it is on VK Video.
inline constexpr std::string_view kVkVideoName = "vkvideo";
// While this cookie sits on a VK Video domain, VK Video does not take over a VK sign-in by itself.
inline constexpr std::string_view kAutoLoginBlocker = "_ignoreAutoLogin";

struct Cookie {
  std::string name;
  std::string domain;  // as the store gives it, maybe with a leading dot; empty when none
  std::string path = "/";
};

bool vk_domain_matches(std::string_view cookie_domain, DomainList list);
bool is_signed_in_to_vk(const std::vector<Cookie>& cookies, DomainList list);

// The login window's check after a finished load.
struct LoginStep {
  enum class Action {
    kWait,      // not signed in yet: nothing happens
    kFinish,    // delete `remove` (maybe none), announce the sign-in and close the window
    kNavigate,  // delete `remove`, then move the view to VK Video's root page
  };
  Action action = Action::kWait;
  std::vector<Cookie> remove;
};

// `current_url` is the login view's address; empty when it cannot be read.
LoginStep login_step(const std::vector<Cookie>& cookies, std::string_view current_url);

}  // namespace zeyo::vk
