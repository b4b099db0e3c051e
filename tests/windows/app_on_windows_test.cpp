// The shell's start-up over the Windows backends: a running copy takes a second start's link from
// another process and brings its window back. The window system is the in-memory one of the core's
// tests; no web view host exists for Windows here.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/fake_platform.h"
#include "lib/app.h"
#include "lib/identity.h"
#include "platform/windows/autostart.h"
#include "platform/windows/single_instance.h"
#include "platform/windows/text.h"
#include "platform/windows/url_scheme.h"
#include "windows/helper_process.h"

namespace {

namespace win = zeyo::platform::windows;

std::wstring command_of_scheme() {
  wchar_t buf[1024] = {};
  DWORD size = sizeof buf;
  if (RegGetValueW(HKEY_CURRENT_USER, L"Software\\Classes\\zeyo\\shell\\open\\command", nullptr,
                   RRF_RT_REG_SZ, nullptr, buf, &size) != ERROR_SUCCESS)
    return L"<missing>";
  return buf;
}

TEST(AppOnWindows, RunningCopyTakesSecondStartsAndShowsItsWindow) {
  win::SingleInstanceWindow single_instance(zeyo::identity::kAppId);
  zeyo::fakes::FakeWindowSystem windows;
  win::UrlSchemeRegistry url_scheme;
  win::RegistryAutostart autostart;
  const std::wstring exe = win::executable_path();
  zeyo::platform::Platform platform{windows,   single_instance,  url_scheme,
                                    autostart, win::narrow(exe), "C:\\"};
  zeyo::App app(platform);
  app.context().emit = zeyo::fakes::emit_to_main_page(windows);
  ASSERT_EQ(app.run({win::narrow(exe)}), 0);
  auto* main = windows.main();
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(command_of_scheme(), L"\"" + exe + L"\" \"%1\"");

  const struct {
    const char* name;
    std::vector<std::wstring> args;
    std::vector<std::pair<std::string, std::string>> events;
  } cases[] = {
      {"a join link",
       {L"zeyo://join?code=ABC123"},
       {{"deep-link://new-url", R"(["zeyo://join?code=ABC123"])"}}},
      {"no arguments", {}, {}},
      {"a link among two arguments", {L"--autostart", L"zeyo://room/X1"}, {}},
      {"another scheme", {L"https://example.org/"}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    main->events.clear();
    main->steps.clear();
    const auto run = zeyo::test::run_helper(c.args, zeyo::test::temp_dir(L"plain"));
    EXPECT_EQ(run.exit_code, 0u);
    EXPECT_EQ(run.report, "handed-over");  // and no window of its own
    EXPECT_EQ(main->events, c.events);
    EXPECT_EQ(main->steps, (std::vector<std::string>{"unminimize", "show", "focus"}));
  }
}

}  // namespace
