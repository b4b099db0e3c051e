// The picker's portable rules: which site, where the site view may go, and how the two views are placed.
#pragma once

#include <string>
#include <string_view>

#include "lib/identity.h"

namespace zeyo::picker {

inline constexpr std::string_view kWindowLabel = identity::kPickerWindowLabel;
inline constexpr std::string_view kBarLabel = identity::kPickerBarLabel;
inline constexpr std::string_view kSiteLabel = identity::kPickerSiteLabel;
inline constexpr std::string_view kTitle = "Выбрать видео — Zeyo";
inline constexpr int kWidth = 1100, kHeight = 780, kMinWidth = 640, kMinHeight = 480;
inline constexpr int kBarHeight = 56;

inline constexpr std::string_view kRutubeDomain = "rutube.ru";

enum class Site { kVk, kRutube };

// "rutube" picks Rutube; anything else VK.
Site parse_site(std::string_view site);
std::string_view site_key(Site site);  // "vk" or "rutube"

// blob:, data:, about:, or http(s) on VK's, VK Video's or Rutube's domains (subdomains included).
bool is_allowed_in_picker(std::string_view url);

struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Rect&) const = default;
};
struct PickerLayout {
  Rect bar, site;
};
// Logical inner size of the window → places of the bar and the site views.
PickerLayout layout_picker(int width, int height);

// The bar page of the app origin for a site: "<app origin>/picker.html?site=vk".
std::string bar_address(std::string_view app_origin, Site site);

}  // namespace zeyo::picker
