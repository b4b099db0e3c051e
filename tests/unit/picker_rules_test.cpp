/*
 * Tests the picker's pure rules: which addresses its site window may load, how the bar and the
 * site area split the window, and how a site name maps to a site and to the bar's page address.
 */
#include "media_picker/picker_rules.h"

#include <gtest/gtest.h>

namespace zp = zeyo::picker;

// The host is matched case-insensitively, with subdomains and a port allowed. A lookalike prefix,
// a trailing foreign domain, the domain inside the query, or the domain as the user part does not
// count. blob, data and about pages pass; other schemes and scheme-less text fail.
TEST(PickerRules, AllowedAddresses) {
  struct Case {
    const char* url;
    bool allowed;
  } cases[] = {
      {"https://vkvideo.ru/", true},
      {"https://vkvideo.ru/video-12_34", true},
      {"http://m.vk.com/video", true},
      {"https://VK.RU/x", true},
      {"https://rutube.ru/video/abc/", true},
      {"https://static.rutube.ru:443/a", true},
      {"https://user@vkvideo.com/", true},
      {"blob:https://vkvideo.ru/1234", true},
      {"data:text/html,hi", true},
      {"about:blank", true},
      {"https://notrutube.ru/", false},
      {"https://vk.com.evil.org/", false},
      {"https://evil.org/?u=https://vk.com", false},
      {"https://vk.com@evil.org/", false},
      {"ftp://vk.com/", false},
      {"javascript:alert(1)", false},
      {"file:///etc/passwd", false},
      {"zeyo-app://localhost/index.html", false},
      {"vk.com/video", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(zp::is_allowed_in_picker(c.url), c.allowed) << c.url;
}

// The bar is always 56 high at the top and the site gets the rest of the height. The site height
// is clamped at zero when the window is shorter than the bar, as in 300x40.
TEST(PickerRules, LayoutKeepsTheBarOnTop) {
  struct Case {
    int w, h;
    zp::Rect bar, site;
  } cases[] = {
      {1100, 780, {0, 0, 1100, 56}, {0, 56, 1100, 724}},
      {640, 480, {0, 0, 640, 56}, {0, 56, 640, 424}},
      {300, 40, {0, 0, 300, 56}, {0, 56, 300, 0}},
  };
  for (const auto& c : cases) {
    const auto l = zp::layout_picker(c.w, c.h);
    EXPECT_EQ(l.bar, c.bar) << c.w << "x" << c.h;
    EXPECT_EQ(l.site, c.site) << c.w << "x" << c.h;
  }
}

// Only that exact lowercase string picks kRutube; anything else, including a different case or an
// empty string, gives kVk.
TEST(PickerRules, SiteChoice) {
  EXPECT_EQ(zp::parse_site("rutube"), zp::Site::kRutube);
  for (const char* other : {"vk", "", "Rutube", "youtube"})
    EXPECT_EQ(zp::parse_site(other), zp::Site::kVk) << other;
  EXPECT_EQ(zp::bar_address("zeyo-app://localhost", zp::Site::kRutube),
            "zeyo-app://localhost/picker.html?site=rutube");
}
