/*
 * Tests the VK cookie helpers in three steps. One matches a cookie domain against one of the
 * domain lists. Another decides from a cookie set whether a VK session exists. The third chooses
 * the next login action after a page load, along with the auto-login blocker cookies to delete.
 * Each test walks a table of cases and names the failing case in its message.
 */
#include "vk_session/vk_cookies.h"

#include <gtest/gtest.h>

namespace zv = zeyo::vk;
using Action = zv::LoginStep::Action;

TEST(VkCookies, DomainMatching) {
  struct Case {
    const char* domain;
    zv::DomainList list;
    bool matches;
  } cases[] = {
      {"vk.com", zv::kVkAllDomains, true},
      {".vk.com", zv::kVkAllDomains, true},
      {"..Login.VK.com.", zv::kVkAllDomains, true},
      {"m.vk.ru", zv::kVkAllDomains, true},
      {"vkvideo.ru", zv::kVkAllDomains, true},
      {"www.vkvideo.com", zv::kVkAllDomains, true},
      {"myvk.com", zv::kVkAllDomains, false},
      {"vk.com.evil.org", zv::kVkAllDomains, false},
      {"", zv::kVkAllDomains, false},
      {".", zv::kVkAllDomains, false},
      {"com", zv::kVkAllDomains, false},
      {"vkvideo.ru", zv::kVkIdDomains, false},
      {"id.vk.com", zv::kVkVideoDomains, false},
      {".vkvideo.ru", zv::kVkVideoDomains, true},
  };
  for (const auto& c : cases) EXPECT_EQ(zv::vk_domain_matches(c.domain, c.list), c.matches) << c.domain;
}

TEST(VkCookies, SessionNeedsSessionNameOnListedDomain) {
  struct Case {
    std::vector<zv::Cookie> cookies;
    bool signed_in;
  } cases[] = {
      {{{"REMIXSID", ".login.vk.com"}}, true},
      {{{"remixnsid_x", "vkvideo.ru"}}, true},
      {{{"remixsid", "notvk.com"}}, false},
      {{{"remixlang", "vk.com"}, {"sid", "vk.com"}}, false},
      {{{"remixsid", "example.org"}, {"remixsid2", ".vk.ru"}}, true},
      {{}, false},
  };
  for (const auto& c : cases) {
    // Labels each case by its first cookie for the failure message.
    const std::string first = c.cookies.empty() ? "none" : c.cookies[0].name + "@" + c.cookies[0].domain;
    EXPECT_EQ(zv::is_signed_in_to_vk(c.cookies, zv::kVkAllDomains), c.signed_in) << first;
  }
}

TEST(VkCookies, LoginStepAfterEachLoad) {
  const zv::Cookie id_session{"remixsid", ".vk.com"};
  const zv::Cookie video_session{"remixnsid", ".vkvideo.ru"};
  const zv::Cookie blocker{"_ignoreAutoLogin", ".vkvideo.ru"};
  const zv::Cookie blocker_elsewhere{"_ignoreAutoLogin", ".vk.com"};
  const zv::Cookie blocker_other_case{"_ignoreautologin", ".vkvideo.ru"};
  struct Case {
    const char* what;
    std::vector<zv::Cookie> cookies;
    const char* url;
    Action action;
    std::vector<std::string> removed;  // domains of the deleted cookies
  } cases[] = {
      {"not signed in", {blocker}, "https://vkvideo.ru/login", Action::kWait, {}},
      {"VK Video has its session",
       {id_session, video_session, blocker},
       "https://id.vk.com/",
       Action::kFinish,
       {}},
      {"session only on VK Video", {video_session}, "https://vkvideo.ru/", Action::kFinish, {}},
      {"VK ID page with a blocker",
       {id_session, blocker, blocker_elsewhere, blocker_other_case},
       "https://id.vk.com/auth",
       Action::kNavigate,
       {".vkvideo.ru"}},
      {"VK ID page, no blocker", {id_session}, "https://id.vk.com/auth", Action::kNavigate, {}},
      {"on VK Video, no blocker", {id_session}, "https://vkvideo.ru/", Action::kFinish, {}},
      {"on VK Video with a blocker",
       {id_session, blocker},
       "https://www.vkvideo.ru/",
       Action::kFinish,
       {".vkvideo.ru"}},
      {"address unreadable", {id_session}, "", Action::kNavigate, {}},
      {"address without host", {id_session}, "about:blank", Action::kNavigate, {}},
  };
  for (const auto& c : cases) {
    const auto step = zv::login_step(c.cookies, c.url);
    EXPECT_EQ(step.action, c.action) << c.what;
    std::vector<std::string> removed;
    // Every cookie to delete must be the blocker; their domains are compared in order with the
    // expected list.
    for (const auto& r : step.remove) {
      EXPECT_EQ(r.name, "_ignoreAutoLogin") << c.what;
      removed.push_back(r.domain);
    }
    EXPECT_EQ(removed, c.removed) << c.what;
  }
}
