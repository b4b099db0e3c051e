// The main window's close request over the fake window system: hide and tell the pages, or let it close.
#include "shell/close_to_tray.h"

#include <gtest/gtest.h>

#include "fakes/fake_desktop.h"
#include "fakes/fake_platform.h"
#include "lib/app.h"
#include "shell/tray.h"

namespace zeyo {
namespace {

// Only the exact label "main" hides, and only while the flag is on. The label match is
// case-sensitive, so "Main" closes.
TEST(CloseToTray, OnlyTheMainWindowHidesAndOnlyWhileTheFlagIsOn) {
  struct Case {
    const char* label;
    bool flag;
    shell::CloseOutcome outcome;
  } cases[] = {
      {"main", true, shell::CloseOutcome::kHideToTray}, {"main", false, shell::CloseOutcome::kClose},
      {"vk-login", true, shell::CloseOutcome::kClose},  {"media-picker", true, shell::CloseOutcome::kClose},
      {"Main", true, shell::CloseOutcome::kClose},
  };
  for (const auto& c : cases) {
    std::atomic<bool> flag{c.flag};
    EXPECT_EQ(shell::decide_close(c.label, flag), c.outcome) << c.label << " " << c.flag;
  }
}

// close_handler returns true when the window may close, so kept stores its negation. The first
// request is kept open; after the page turns the preference off, the second request closes.
TEST(CloseToTray, TheRunningAppHidesTheMainWindowAndEmitsEvenWhenHidingFails) {
  for (bool hide_fails : {false, true}) {
    fakes::FakePlatform fp;
    App app(fp.platform);
    app.context().emit = fakes::emit_to_main_page(fp.windows);
    std::vector<bool> kept;
    fp.windows.during_run = [&] {
      auto* main = fp.windows.main();
      // When hiding fails, the hide step is still the only step recorded, and the hidden-to-tray
      // event still reaches the page with a null payload.
      main->fail_steps = hide_fails;
      kept.push_back(!fp.windows.close_handler(*main));
      // Writes the shared state directly, as the page's preference command would.
      app.context().state.close_to_tray = false;  // the page switched the preference off
      kept.push_back(!fp.windows.close_handler(*main));
    };
    EXPECT_EQ(app.run({"/opt/zeyo/zeyo-desktop"}), 0);
    EXPECT_EQ(kept, (std::vector<bool>{true, false}));
    auto* main = fp.windows.main();
    EXPECT_EQ(main->steps, std::vector<std::string>{"hide"});
    EXPECT_EQ(main->events,
              (std::vector<std::pair<std::string, std::string>>{{"zeyo-hidden-to-tray", "null"}}));
  }
}

// The tray is built in the set-up hook: the main window exists, the scheme is not registered yet, and a
// failure there ends start-up before the run loop.
TEST(SetupHook, RunsWithTheMainWindowBeforeTheSchemeAndItsErrorAbortsStartUp) {
  // Both runs must see the same order; only the exit code and the run count differ. A failing hook
  // gives exit code 1, and the window system never runs.
  for (bool fail : {false, true}) {
    fakes::FakePlatform fp;
    App app(fp.platform);
    std::vector<std::string> seen;
    app.on_setup([&] {
      seen.push_back(fp.windows.main() ? "window" : "no window");
      seen.push_back(fp.url_scheme.calls.empty() ? "scheme later" : "scheme first");
      return fail ? Status(error("no tray")) : Status::success();
    });
    EXPECT_EQ(app.run({"/opt/zeyo/zeyo-desktop"}), fail ? 1 : 0);
    EXPECT_EQ(seen, (std::vector<std::string>{"window", "scheme later"}));
    EXPECT_EQ(fp.windows.runs, fail ? 0 : 1);
  }
}

// install_tray hooks into set-up, so the icon is already shown once when during_run starts.
// Choosing the open item undoes the hide with unminimize, show and focus, in that order.
TEST(Tray, ShownInTheSetUpHookItsMenuBringsTheWindowBackOrQuitsWithZero) {
  fakes::FakePlatform fp;
  fakes::FakeTray tray;
  App app(fp.platform);
  shell::install_tray(app, tray);
  std::vector<std::string> steps;
  fp.windows.during_run = [&] {
    auto* main = fp.windows.main();
    ASSERT_EQ(tray.shown, 1);
    (void)main->hide();
    ASSERT_TRUE(tray.choose("Открыть Zeyo"));
    EXPECT_TRUE(main->is_visible());
    // The fake's exit code is set to 5, yet run still returns 0, so the quit item ends the app
    // with zero whatever the window system holds.
    fp.windows.exit_code = 5;
    ASSERT_TRUE(tray.choose("Выйти из Zeyo"));  // while the window is shown or hidden alike
    steps = main->steps;
  };
  EXPECT_EQ(app.run({"/opt/zeyo/zeyo-desktop"}), 0);
  EXPECT_EQ(steps, (std::vector<std::string>{"hide", "unminimize", "show", "focus"}));

  // A second copy hands its arguments over and exits with 0, and its tray is never shown.
  fakes::FakePlatform second;
  second.single_instance.role = platform::SingleInstance::Role::kSecond;
  fakes::FakeTray no_tray;
  App copy(second.platform);
  shell::install_tray(copy, no_tray);
  EXPECT_EQ(copy.run({"/opt/zeyo/zeyo-desktop"}), 0);
  EXPECT_EQ(no_tray.shown, 0) << "a second copy that hands over shows no icon";
}

}  // namespace
}  // namespace zeyo
