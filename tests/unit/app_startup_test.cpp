// The start-up sequence over fake platform services: who hands over, what the page is told, what shows.
#include <gtest/gtest.h>

#include "fakes/fake_platform.h"
#include "lib/app.h"
#include "lib/handover.h"

namespace zeyo {
namespace {

const std::string kExe = "/opt/zeyo/zeyo-desktop";
const std::string kLink = "zeyo://join?code=ABC123";

TEST(AppStartup, FirstCopyOpensTheMainWindowOnTheAppOriginAndRegistersTheScheme) {
  fakes::FakePlatform fp;
  App app(fp.platform);
  // With the default `FakePlatform`, this copy takes the first role, creates the main window, runs
  // the loop once and exits with 0.
  EXPECT_EQ(app.run({kExe}), 0);

  auto* main = fp.windows.main();
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(main->options.url, "zeyo-app://localhost/index.html");
  EXPECT_EQ(main->options.title, "Кинолад");
  EXPECT_EQ(main->options.width, 1280);
  EXPECT_EQ(main->options.min_height, 540);
  EXPECT_EQ(main->options.background.r, 11);
  EXPECT_TRUE(main->is_visible());
  EXPECT_EQ(fp.windows.runs, 1);
  ASSERT_EQ(fp.url_scheme.calls.size(), 1u);
  // The scheme is registered once, with the platform's executable path.
  EXPECT_EQ(fp.url_scheme.calls[0], std::make_pair(std::string("zeyo"), fp.platform.executable));
  // No argument follows the program path, so there is no current link.
  EXPECT_FALSE(app.context().deep_links.get_current());
  EXPECT_TRUE(app.context().state.close_to_tray.load());
}

TEST(AppStartup, SecondCopyHandsItsDirectoryAndArgumentsOverAndExitsZeroWithoutAWindow) {
  // Whether the first copy answers or not, a second copy exits with 0 without creating windows or
  // running the loop.
  for (bool first_answers : {true, false}) {
    fakes::FakePlatform fp;
    fp.single_instance.role = platform::SingleInstance::Role::kSecond;
    fp.single_instance.first_answers = first_answers;
    App app(fp.platform);
    EXPECT_EQ(app.run({kExe, kLink}), 0);
    EXPECT_TRUE(fp.windows.windows.empty());
    EXPECT_EQ(fp.windows.runs, 0);
    ASSERT_EQ(fp.single_instance.handed_over.size(), 1u);
    // The single hand-over decodes to a directory plus the full argument list, the program path
    // included.
    EXPECT_EQ(decode_handover(fp.single_instance.handed_over[0]), (Handover{"/home/u", {kExe, kLink}}));
  }
}

TEST(AppStartup, FirstCopyHooksRunBeforeTheMainWindowAndNeverInASecondCopy) {
  for (auto role : {platform::SingleInstance::Role::kFirst, platform::SingleInstance::Role::kSecond}) {
    fakes::FakePlatform fp;
    fp.single_instance.role = role;
    App app(fp.platform);
    int ran = 0;
    // The hook runs only in the first role and checks that no window exists yet when it does.
    app.on_first_copy([&] {
      ++ran;
      EXPECT_TRUE(fp.windows.windows.empty());
      return Status::success();
    });
    app.run({kExe});
    EXPECT_EQ(ran, role == platform::SingleInstance::Role::kFirst ? 1 : 0);
  }
  fakes::FakePlatform failing;
  App app(failing.platform);
  // A failing hook makes `run` return non-zero, and no window is created.
  app.on_first_copy([] { return Status(error("no bridge")); });
  EXPECT_NE(app.run({kExe}), 0);
  EXPECT_TRUE(failing.windows.windows.empty());
}

TEST(AppStartup, StartupFailuresEndWithNonZeroCode) {
  fakes::FakePlatform no_display;
  // A failure to create the window or a claim error each give a non-zero exit; with the claim
  // failing, no window is made.
  no_display.windows.fail_create = true;
  EXPECT_NE(App(no_display.platform).run({kExe}), 0);

  fakes::FakePlatform broken_lock;
  broken_lock.single_instance.claim_error = "cannot lock";
  EXPECT_NE(App(broken_lock.platform).run({kExe}), 0);
  EXPECT_TRUE(broken_lock.windows.windows.empty());
}

TEST(AppStartup, SchemeRegistrationFailureIsIgnored) {
  fakes::FakePlatform fp;
  // Registering the scheme fails, yet the loop still runs and the exit code is 0.
  fp.url_scheme.fail = true;
  EXPECT_EQ(App(fp.platform).run({kExe}), 0);
  EXPECT_EQ(fp.windows.runs, 1);
}

TEST(AppStartup, AutostartArgumentAnywhereHidesTheCreatedWindow) {
  // `--autostart` at any position among the arguments starts with the window hidden.
  for (auto args :
       std::vector<std::vector<std::string>>{{kExe, "--autostart"}, {kExe, "x", "--autostart", "y"}}) {
    fakes::FakePlatform fp;
    App app(fp.platform);
    EXPECT_EQ(app.run(args), 0);
    ASSERT_NE(fp.windows.main(), nullptr);
    EXPECT_FALSE(fp.windows.main()->is_visible());
  }
  fakes::FakePlatform near_miss;  // compared exactly
  // "--autostart=1" does not match, so the window stays visible.
  App(near_miss.platform).run({kExe, "--autostart=1"});
  EXPECT_TRUE(near_miss.windows.main()->is_visible());
}

TEST(AppStartup, LinkThatStartedTheProcessIsTheCurrentLinkList) {
  fakes::FakePlatform fp;
  App app(fp.platform);
  // `emit` sends events into the main window's recorded event list.
  app.context().emit = fakes::emit_to_main_page(fp.windows);
  app.run({kExe, kLink});
  EXPECT_EQ(app.context().deep_links.get_current(), std::vector<std::string>{kLink});
  EXPECT_TRUE(fp.windows.main()->events.empty());  // the page asks for it; nothing is pushed at start
}

TEST(AppStartup, SecondStartDeliversItsLinkToThePageAndShowsTheWindow) {
  fakes::FakePlatform fp;
  App app(fp.platform);
  app.context().emit = fakes::emit_to_main_page(fp.windows);
  // `during_run` runs inside the loop. It hides the window and clears its step log, so only the
  // steps caused by the hand-over are recorded, then feeds the receiver an encoded hand-over as a
  // second copy would.
  fp.windows.during_run = [&] {
    (void)fp.windows.main()->hide();
    fp.windows.main()->steps.clear();
    fp.single_instance.receiver(encode_handover({"/tmp", {kExe, kLink}}));
  };
  app.run({kExe});

  auto* main = fp.windows.main();
  ASSERT_EQ(main->events.size(), 1u);
  EXPECT_EQ(main->events[0].first, "deep-link://new-url");
  // The event payload is a JSON array holding the link.
  EXPECT_EQ(main->events[0].second, R"(["zeyo://join?code=ABC123"])");
  EXPECT_EQ(app.context().deep_links.get_current(), std::vector<std::string>{kLink});
  // The window is brought back in this order: unminimize, show, focus.
  EXPECT_EQ(main->steps, (std::vector<std::string>{"unminimize", "show", "focus"}));
  EXPECT_TRUE(main->is_visible());
}

TEST(AppStartup, SecondStartWithoutALinkOnlyShowsEvenWhenEveryStepFails) {
  fakes::FakePlatform fp;
  App app(fp.platform);
  app.context().emit = fakes::emit_to_main_page(fp.windows);
  fp.windows.during_run = [&] {
    fp.windows.main()->fail_steps = true;
    fp.windows.main()->steps.clear();
    // With every step failing, all three are still attempted in order. With "--x" before the link,
    // no event is sent and no current link is set.
    fp.single_instance.receiver(encode_handover({"/tmp", {kExe, "--x", kLink}}));
  };
  app.run({kExe});
  EXPECT_TRUE(fp.windows.main()->events.empty());
  EXPECT_EQ(fp.windows.main()->steps, (std::vector<std::string>{"unminimize", "show", "focus"}));
  EXPECT_FALSE(app.context().deep_links.get_current());
}

}  // namespace
}  // namespace zeyo
