/*
 * Pure helpers: site names to and from Site, the host rule for the site view, the window split and
 * the bar address.
 */
#include "media_picker/picker_rules.h"

#include <algorithm>

#include "vk_session/site_address.h"
#include "vk_session/vk_cookies.h"

namespace zeyo::picker {

// Only exact "rutube" selects Rutube; an empty, unknown or differently cased name gives VK.
Site parse_site(std::string_view site) { return site == "rutube" ? Site::kRutube : Site::kVk; }

std::string_view site_key(Site site) { return site == Site::kRutube ? "rutube" : "vk"; }

// Unparsable addresses are refused. blob, data and about pass whatever their host, and other
// non-http(s) schemes fail. The rest pass within the Rutube domain or any VK domain.
bool is_allowed_in_picker(std::string_view url) {
  const auto address = vk::parse_site_address(url);
  if (!address) return false;
  const std::string& scheme = address->scheme;
  if (scheme == "blob" || scheme == "data" || scheme == "about") return true;
  if (scheme != "http" && scheme != "https") return false;
  if (vk::host_within(address->host, kRutubeDomain)) return true;
  return std::any_of(vk::kVkAllDomains.begin(), vk::kVkAllDomains.end(),
                     [&](std::string_view d) { return vk::host_within(address->host, d); });
}

// Negative sizes clamp to zero. A window shorter than kBarHeight gives the site zero height while
// the bar keeps its full height.
PickerLayout layout_picker(int width, int height) {
  width = std::max(0, width);
  return {{0, 0, width, kBarHeight}, {0, kBarHeight, width, std::max(0, height - kBarHeight)}};
}

std::string bar_address(std::string_view app_origin, Site site) {
  return std::string(app_origin) + "/picker.html?site=" + std::string(site_key(site));
}

}  // namespace zeyo::picker
