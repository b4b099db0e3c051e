// The built-in command table over fake desktop services: every argument check with its exact text, the
// shell's own refusals, and each operation reaching the service it stands for.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "fakes/fake_desktop.h"
#include "fakes/fake_platform.h"
#include "lib/bridge/builtins.h"
#include "unit/page_call.h"

namespace zeyo::bridge {
namespace {

// The bridge key the fixture's table is built with. Every message sent by call carries it, so
// these tests never meet a key refusal.
const std::string kKey = "0123456789abcdefghij";
// Executable path handed to the services. Autostart registers it with " --autostart" appended, and
// a restart starts it again.
const std::string kExe = "/opt/zeyo/zeyo-desktop";
// View id the page calls come from. The fakes keep zoom per view id, so this is the entry that
// webview_set_zoom changes and nothing_reached checks.
constexpr int kMainView = 1;

// Fake desktop services record every request that reaches them and can be told to fail, so each
// test checks both the answer and what the services saw.
struct BridgeBuiltins : ::testing::Test {
  fakes::FakeWindowOperations windows;
  fakes::FakeTaskbar taskbar;
  fakes::FakeNotifier notifier;
  fakes::FakeOpener opener;
  fakes::FakeAutostart autostart;
  fakes::FakeRelauncher relauncher;
  // Counts calls of the quit callback. A successful restart must raise it to one, and a failed one
  // must leave it at zero.
  int quits = 0;
  // What deep_link_current hands back. Left empty, it makes deep_link_get_current answer null; set
  // to a list, it makes the command answer that list.
  std::optional<std::vector<std::string>> links;

  void SetUp() override {
    // The main window starts visible, not minimized, not maximized and focused, with scale factor
    // 2, inner size 1280×760 and outer size 1282×800, exactly as the read cases expect.
    windows.windows["main"] = {"Кинолад", true, false, false, true, 2, {1280, 760}, {1282, 800}};
    // A zoom of 1.0 is the starting value that nothing_reached compares against.
    windows.views[kMainView] = 1.0;
  }

  // Autostart and relauncher come as pointers so a test can pass null and get a host lacking those
  // features. launch_args holds a deep link and "--autostart" so the restart case can show what is
  // dropped.
  BuiltinServices services(platform::Autostart* with_autostart, platform::Relauncher* with_relauncher) {
    return {.app_name = "Zeyo",
            .app_version = "0.1.51",
            .windows = windows,
            .taskbar = taskbar,
            .notifier = notifier,
            .opener = opener,
            .autostart = with_autostart,
            .relauncher = with_relauncher,
            .executable = kExe,
            .launch_args = {kExe, "zeyo://join?code=ABC123", "--automation", "--autostart"},
            .deep_link_current = [this] { return links; },
            .quit = [this] { ++quits; }};
  }

  // Asks as the main window's page does; `d` has the table as the shell registers it unless given.
  Answer call(const std::string& cmd, Json args = Json::object(), Dispatcher* on = nullptr) {
    // The default table is built once and kept in table_, so service state changed by one call in
    // a test is seen by the next call.
    if (!on && !table_) {
      table_ = std::make_unique<Dispatcher>(kKey);
      add_builtin_commands(*table_, services(&autostart, &relauncher));
    }
    // Each message is the JSON object the page sends: the key, the command name and its args.
    std::string msg = Json{{"key", kKey}, {"cmd", cmd}, {"args", std::move(args)}}.dump();
    // Starts as an error so a dispatch that never replies fails the test instead of passing
    // silently.
    Answer out = error("no reply");
    (on ? *on : *table_).dispatch(Sender{"main", "main", kMainView}, msg, [&](Answer a) {
      out = std::move(a);
    });
    return out;
  }

  // True only when no fake recorded anything, quit was never called and the main view's zoom is
  // still 1.0.
  bool nothing_reached() const {
    return taskbar.badges.empty() && taskbar.attention.empty() && taskbar.overlays.empty() &&
           notifier.shown.empty() && opener.opened.empty() && opener.revealed.empty() &&
           relauncher.started.empty() && quits == 0 && windows.views.at(kMainView) == 1.0;
  }

  std::unique_ptr<Dispatcher> table_;
};

// Writes a real one-byte file in the temp directory, because reveal refuses a path that does not
// exist before it asks the opener.
std::string temp_file(const std::string& name) {
  const auto path = std::filesystem::temp_directory_path() / name;
  std::ofstream(path) << "x";
  return path.string();
}

}  // namespace

// Each argument check answers "invalid args `name` for command `cmd`: ..." with its own rule. The
// attention level must be one of two strings or null. The badge count must be a non-negative whole
// number, and a numeric string is refused. The overlay icon must be an array of byte values, so
// 256, base64 text and an empty array are refused. Zoom must be a number above 0, addresses must
// use one of four schemes, and reveal paths must be absolute.
TEST_F(BridgeBuiltins, ArgumentErrorsAnswerTheirTextAndReachNothing) {
  struct Case {
    std::string cmd;
    Json args;
    std::string error;
  } cases[] = {
      {"window_request_attention",
       {{"level", "loud"}},
       "invalid args `level` for command `window_request_attention`: expected \"informational\", "
       "\"critical\" or "
       "null"},
      {"window_request_attention",
       {{"level", 1}},
       "invalid args `level` for command `window_request_attention`: expected \"informational\", "
       "\"critical\" or "
       "null"},
      {"window_set_badge_count",
       {{"count", -1}},
       "invalid args `count` for command `window_set_badge_count`: expected a whole number ≥ 0"},
      {"window_set_badge_count",
       {{"count", 1.5}},
       "invalid args `count` for command `window_set_badge_count`: expected a whole number ≥ 0"},
      {"window_set_badge_count",
       {{"count", "7"}},
       "invalid args `count` for command `window_set_badge_count`: expected a whole number ≥ 0"},
      {"window_set_overlay_icon",
       {{"icon", "iVBORw0KGgo="}},
       "invalid args `icon` for command `window_set_overlay_icon`: expected an array of 1 to 1048576 bytes "
       "or null"},
      {"window_set_overlay_icon",
       {{"icon", {137, 80, 256}}},
       "invalid args `icon` for command `window_set_overlay_icon`: expected an array of 1 to 1048576 bytes "
       "or null"},
      {"window_set_overlay_icon",
       {{"icon", Json::array()}},
       "invalid args `icon` for command `window_set_overlay_icon`: expected an array of 1 to 1048576 bytes "
       "or null"},
      {"webview_set_zoom", Json::object(),
       "invalid args `value` for command `webview_set_zoom`: the argument is missing"},
      {"webview_set_zoom",
       {{"value", "2"}},
       "invalid args `value` for command `webview_set_zoom`: expected a number, got a string"},
      {"webview_set_zoom",
       {{"value", 0}},
       "invalid args `value` for command `webview_set_zoom`: expected a zoom factor above 0"},
      {"webview_set_zoom",
       {{"value", -1.5}},
       "invalid args `value` for command `webview_set_zoom`: expected a zoom factor above 0"},
      {"notification_notify",
       {{"body", "b"}},
       "invalid args `title` for command `notification_notify`: the argument is missing"},
      {"notification_notify",
       {{"title", 5}},
       "invalid args `title` for command `notification_notify`: expected a string, got a number"},
      {"notification_notify",
       {{"title", "t"}, {"body", 5}},
       "invalid args `body` for command `notification_notify`: expected a string"},
      {"opener_open_url", Json::object(),
       "invalid args `url` for command `opener_open_url`: the argument is missing"},
      {"opener_open_url",
       {{"url", "file:///etc/passwd"}},
       "invalid args `url` for command `opener_open_url`: only http, https, mailto and tel addresses can be "
       "opened"},
      {"opener_open_url",
       {{"url", "javascript:alert(1)"}},
       "invalid args `url` for command `opener_open_url`: only http, https, mailto and tel addresses can be "
       "opened"},
      {"opener_open_url",
       {{"url", "example.test/page"}},
       "invalid args `url` for command `opener_open_url`: only http, https, mailto and tel addresses can be "
       "opened"},
      {"opener_reveal_item",
       {{"path", true}},
       "invalid args `path` for command `opener_reveal_item`: expected a string, got a boolean"},
      {"opener_reveal_item",
       {{"path", "relative/clip.webm"}},
       "invalid args `path` for command `opener_reveal_item`: expected an absolute path"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(call(c.cmd, c.args).error(), c.error) << c.cmd << " " << c.args.dump();
  // Checked once after all cases: none of the refused calls reached any service.
  EXPECT_TRUE(nothing_reached());
}

TEST_F(BridgeBuiltins, RefusalsAndServiceFailuresInThePagesWords) {
  const std::string missing = (std::filesystem::temp_directory_path() / "zeyo-no-such-clip.webm").string();
  // A path that does not exist is refused with this text, and the opener is never asked.
  EXPECT_EQ(call("opener_reveal_item", {{"path", missing}}).error(), "No such file or folder: " + missing);
  // A missing icon is not an argument error. The call gets past validation and is answered with
  // the unsupported text instead.
  EXPECT_EQ(call("window_set_overlay_icon").error(), "Overlay icons are not supported on this system");

  // For both the badge and the notification, kUnreachable gives the session-bus text with the
  // service's detail, while kFailed names the operation that failed.
  taskbar.badge_failure = platform::ServiceError{platform::ServiceError::Kind::kUnreachable, "no bus"};
  EXPECT_EQ(call("window_set_badge_count", {{"count", 3}}).error(),
            "Could not reach the session bus: no bus");
  taskbar.badge_failure = platform::ServiceError{platform::ServiceError::Kind::kFailed, "refused"};
  EXPECT_EQ(call("window_set_badge_count", {{"count", 3}}).error(), "Could not set the badge: refused");
  taskbar.overlay_failure = platform::ServiceError{platform::ServiceError::Kind::kFailed, "not a PNG"};
  EXPECT_EQ(call("window_set_overlay_icon", {{"icon", {1, 2, 3}}}).error(),
            "Could not set the overlay icon: not a PNG");
  notifier.failure = platform::ServiceError{platform::ServiceError::Kind::kFailed, "no server"};
  EXPECT_EQ(call("notification_notify", {{"title", "t"}}).error(),
            "Could not show the notification: no server");
  notifier.failure = platform::ServiceError{platform::ServiceError::Kind::kUnreachable, "no bus"};
  EXPECT_EQ(call("notification_notify", {{"title", "t"}}).error(), "Could not reach the session bus: no bus");
  // One opener failure covers both opening an address and revealing a file, and both answer with
  // the same text.
  opener.failure = "no handler";
  EXPECT_EQ(call("opener_open_url", {{"url", "https://example.test/"}}).error(),
            "Could not open the address: no handler");
  // The file must exist so the call gets past the existence check and reaches the failing opener.
  EXPECT_EQ(call("opener_reveal_item", {{"path", temp_file("zeyo-reveal-fails.webm")}}).error(),
            "Could not open the address: no handler");
  relauncher.failure = "no shell";
  EXPECT_EQ(call("process_restart").error(), "Could not restart: no shell");
  EXPECT_EQ(quits, 0) << "a failed restart keeps the application running";

  // The sender's window or view has gone.
  windows.views.clear();
  // With the view gone but the window still present, zoom is the command that fails, and the error
  // names the sender's label.
  EXPECT_EQ(call("webview_set_zoom", {{"value", 2}}).error(), "Web view main not found");
  windows.windows.clear();
  // Each of these window-bound commands answers the missing window before any service is asked.
  for (const char* cmd :
       {"window_title", "window_inner_size", "window_outer_position", "window_available_monitors",
        "window_toggle_maximize", "window_request_attention", "window_set_overlay_icon"})
    EXPECT_EQ(call(cmd).error(), "Window main not found") << cmd;
  // The attention request never reached the taskbar, because the window lookup failed first.
  EXPECT_TRUE(taskbar.attention.empty());

  // A host without start with the system, or without a way to restart.
  Dispatcher bare(kKey);
  add_builtin_commands(bare, services(nullptr, nullptr));
  for (const char* cmd : {"autostart_enable", "autostart_disable", "autostart_is_enabled"})
    EXPECT_EQ(call(cmd, Json::object(), &bare).error(), "Start with the system is not available yet") << cmd;
  EXPECT_EQ(call("process_restart", Json::object(), &bare).error(), "Restart is not available");
}

TEST_F(BridgeBuiltins, EachOperationReachesItsService) {
  struct Case {
    std::string cmd;
    Json args, answer;
  } reads[] = {
      {"app_name", {}, "Zeyo"},
      {"app_version", {}, "0.1.51"},
      {"window_title", {}, "Кинолад"},
      {"window_is_visible", {}, true},
      {"window_is_minimized", {}, false},
      {"window_is_maximized", {}, false},
      {"window_is_focused", {}, true},
      {"window_scale_factor", {}, 2},
      {"window_inner_size", {}, {{"width", 1280}, {"height", 760}}},
      {"window_outer_size", {}, {{"width", 1282}, {"height", 800}}},
      {"window_theme", {}, "light"},
      // A system that does not say where windows are, or has no monitors to list.
      {"window_inner_position", {}, nullptr},
      {"window_outer_position", {}, nullptr},
      {"window_current_monitor", {}, nullptr},
      {"window_primary_monitor", {}, nullptr},
      {"window_available_monitors", {}, Json::array()},
      {"window_cursor_position", {}, nullptr},
      {"deep_link_get_current", {}, nullptr},
      {"notification_is_permission_granted", {}, true},
      {"notification_request_permission", {}, "granted"},
  };
  // The fakes start with no positions, monitors or cursor, and those answer null or an empty list
  // rather than an error.
  for (const auto& c : reads) {
    // Turns the null placeholder into an empty object, the shape every command's args take.
    const auto got = call(c.cmd, c.args.is_null() ? Json::object() : c.args);
    ASSERT_TRUE(got.ok()) << c.cmd << ": " << got.error();
    EXPECT_EQ(*got, c.answer) << c.cmd;
  }
  // Changing the fake's theme changes the next answer, so the theme is read on each call.
  windows.theme_now = platform::Theme::kDark;
  EXPECT_EQ(*call("window_theme"), "dark");

  // The left monitor has a negative x, as a display placed left of the primary does. Monitors are
  // answered with name, position, size and scale factor.
  const platform::Monitor left{"\\\\.\\DISPLAY2", {-1920, 0}, {1920, 1080}, 1.0};
  const platform::Monitor primary{"\\\\.\\DISPLAY1", {0, 0}, {2560, 1440}, 1.5};
  windows.monitors = {primary, left};
  windows.cursor = platform::PixelPosition{-5, 12};
  auto& main = windows.windows["main"];
  main.inner_at = platform::PixelPosition{108, 151};
  main.outer_at = platform::PixelPosition{100, 120};
  main.monitor = primary;
  // Setting fractional_scale moves window_scale_factor from 2 to 1.5, as the check below shows.
  main.fractional_scale = 1.5;
  const Json primary_json = {{"name", "\\\\.\\DISPLAY1"},
                             {"position", {{"x", 0}, {"y", 0}}},
                             {"size", {{"width", 2560}, {"height", 1440}}},
                             {"scale_factor", 1.5}};
  EXPECT_EQ(*call("window_inner_position"), Json({{"x", 108}, {"y", 151}}));
  EXPECT_EQ(*call("window_outer_position"), Json({{"x", 100}, {"y", 120}}));
  EXPECT_EQ(*call("window_current_monitor"), primary_json);
  EXPECT_EQ(*call("window_primary_monitor"), primary_json);
  const auto all = *call("window_available_monitors");
  // Available monitors keep the fake's order, so the left display is second.
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[1]["position"], Json({{"x", -1920}, {"y", 0}}));
  EXPECT_EQ(*call("window_cursor_position"), Json({{"x", -5}, {"y", 12}}));
  EXPECT_EQ(*call("window_scale_factor"), 1.5);
  links = std::vector<std::string>{"zeyo://join?code=ABC123"};
  EXPECT_EQ(*call("deep_link_get_current"), Json({"zeyo://join?code=ABC123"}));

  // The window was not maximized, so one toggle maximizes it.
  EXPECT_TRUE(call("window_toggle_maximize").ok());
  EXPECT_TRUE(windows.windows["main"].maximized);

  EXPECT_TRUE(call("window_request_attention", {{"level", "critical"}}).ok());
  EXPECT_TRUE(call("window_request_attention", {{"level", nullptr}}).ok());
  // A null level is passed on as no level rather than refused, and both requests are recorded
  // against window "main".
  EXPECT_EQ(taskbar.attention, (decltype(taskbar.attention){{"main", platform::AttentionLevel::kCritical},
                                                            {"main", std::nullopt}}));

  EXPECT_TRUE(call("window_set_badge_count", {{"count", 7}}).ok());
  EXPECT_TRUE(call("window_set_badge_count", {{"count", nullptr}}).ok());
  // A null count reaches the taskbar as an empty optional, recorded after 7.
  EXPECT_EQ(taskbar.badges, (std::vector<std::optional<std::int64_t>>{7, std::nullopt}));

  // Clears the failure set earlier so the overlay calls succeed. The icon bytes then reach the
  // taskbar unchanged, and null reaches it as no icon.
  taskbar.overlay_failure.reset();
  EXPECT_TRUE(call("window_set_overlay_icon", {{"icon", {137, 80, 78, 71}}}).ok());
  EXPECT_TRUE(call("window_set_overlay_icon", {{"icon", nullptr}}).ok());
  EXPECT_EQ(taskbar.overlays,
            (decltype(taskbar.overlays){{"main", std::vector<unsigned char>{137, 80, 78, 71}},
                                        {"main", std::nullopt}}));

  // The zoom lands on the sender's view id.
  EXPECT_TRUE(call("webview_set_zoom", {{"value", 1.25}}).ok());
  EXPECT_DOUBLE_EQ(windows.views[kMainView], 1.25);

  // Not in the permission table: any page with the bridge may be about to show a video, even one that
  // may call no built-in at all.
  EXPECT_EQ(*call("prepare_video_drawing"), Json());
  // Sent from window "vk-login" with view id 0. The dispatch tests show that this label may call
  // no listed built-in, yet this one is still answered.
  const auto from_login = page_call(*table_, "vk-login", "prepare_video_drawing", Json::object(), 0, &kKey);
  ASSERT_TRUE(from_login.ok()) << from_login.error();
  EXPECT_EQ(*from_login, Json());
  // Both calls, one from each page, reached the window service.
  EXPECT_EQ(windows.video_drawing_prepared, 2);

  EXPECT_TRUE(call("autostart_enable").ok());
  // The entry is the executable with " --autostart" appended. is_enabled then reads the fake's
  // state back after enable and again after disable.
  EXPECT_EQ(autostart.command, kExe + " --autostart");
  EXPECT_EQ(*call("autostart_is_enabled"), true);
  EXPECT_TRUE(call("autostart_disable").ok());
  EXPECT_EQ(*call("autostart_is_enabled"), false);

  EXPECT_TRUE(call("notification_notify", {{"title", "Кинолад"}, {"body", "Аня: привет"}}).ok());
  // A null body is accepted and shown as an empty body.
  EXPECT_TRUE(call("notification_notify", {{"title", "Без текста"}, {"body", nullptr}}).ok());
  ASSERT_EQ(notifier.shown.size(), 2u);
  EXPECT_EQ(notifier.shown[0].title + "|" + notifier.shown[0].body, "Кинолад|Аня: привет");
  EXPECT_EQ(notifier.shown[1].title + "|" + notifier.shown[1].body, "Без текста|");

  for (const char* url :
       {"https://example.test/a", "http://example.test/b", "mailto:help@example.test", "tel:+7900"})
    EXPECT_TRUE(call("opener_open_url", {{"url", url}}).ok()) << url;
  // All four accepted schemes reach the opener, in call order and unchanged.
  EXPECT_EQ(opener.opened, (std::vector<std::string>{"https://example.test/a", "http://example.test/b",
                                                     "mailto:help@example.test", "tel:+7900"}));
  const std::string clip = temp_file("zeyo-reveal-clip.webm");
  EXPECT_TRUE(call("opener_reveal_item", {{"path", clip}}).ok());
  EXPECT_EQ(opener.revealed, std::vector<std::string>{clip});

  // The new copy gets only the test driver's flag: the link and --autostart of this start do not act again.
  EXPECT_TRUE(call("process_restart").ok());
  // The new argument list starts with the executable itself, and quit is called exactly once after
  // the relauncher succeeds.
  EXPECT_EQ(relauncher.started, (std::vector<std::string>{kExe, "--automation"}));
  EXPECT_EQ(quits, 1);
}

}  // namespace zeyo::bridge
