/*
 * Decides from a cookie list whether VK has signed the user in, and what the login window does
 * next. login_step first looks for a session cookie on any VK domain and waits without one. It
 * finishes at once when a VK Video domain already holds one, or when no VK ID domain does.
 * Otherwise it collects every auto-login blocker on the VK Video domains for deletion, then
 * finishes if the view is already on a VK Video host and navigates there if not.
 */
#include "vk_session/vk_cookies.h"

#include <array>

#include "vk_session/site_address.h"

namespace zeyo::vk {
namespace {

// Order matters: kVkIdDomains views the first two entries and kVkVideoDomains the last two, both
// slices of this one array.
constexpr std::array<std::string_view, 4> kAll = {"vk.com", "vk.ru", "vkvideo.ru", "vkvideo.com"};

// Compares lower-cased prefixes, so "REMIXSID_x" and "remixnsid5" both count as session cookies.
bool is_session_name(std::string_view name) {
  const std::string lower = to_lower(name);
  return lower.starts_with("remixsid") || lower.starts_with("remixnsid");
}

}  // namespace

const DomainList kVkAllDomains{kAll};
const DomainList kVkIdDomains{kAll.data(), 2};
const DomainList kVkVideoDomains{kAll.data() + 2, 2};

bool vk_domain_matches(std::string_view cookie_domain, DomainList list) {
  if (cookie_domain.starts_with('.')) cookie_domain.remove_prefix(1);
  while (cookie_domain.starts_with('.')) cookie_domain.remove_prefix(1);
  while (cookie_domain.ends_with('.')) cookie_domain.remove_suffix(1);
  // With the dots stripped first, ".vk.com." compares as "vk.com" and so matches vk.com itself or
  // any subdomain of it.
  const std::string domain = to_lower(cookie_domain);
  for (std::string_view entry : list)
    if (host_within(domain, entry)) return true;
  return false;
}

bool is_signed_in_to_vk(const std::vector<Cookie>& cookies, DomainList list) {
  for (const Cookie& c : cookies)
    if (vk_domain_matches(c.domain, list) && is_session_name(c.name)) return true;
  return false;
}

LoginStep login_step(const std::vector<Cookie>& cookies, std::string_view current_url) {
  if (!is_signed_in_to_vk(cookies, kVkAllDomains)) return {};
  if (is_signed_in_to_vk(cookies, kVkVideoDomains) || !is_signed_in_to_vk(cookies, kVkIdDomains))
    return {LoginStep::Action::kFinish, {}};
  LoginStep step;
  for (const Cookie& c : cookies)
    if (c.name == kAutoLoginBlocker && vk_domain_matches(c.domain, kVkVideoDomains)) step.remove.push_back(c);
  // An empty or scheme-less address gives no host, which counts as off VK Video and so leads to
  // kNavigate.
  const auto address = parse_site_address(current_url);
  const bool on_vk_video = address && address->host.find(kVkVideoName) != std::string::npos;
  step.action = on_vk_video ? LoginStep::Action::kFinish : LoginStep::Action::kNavigate;
  return step;
}

}  // namespace zeyo::vk
