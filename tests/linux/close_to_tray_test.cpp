// Closing real GTK windows with the shell's close handler: the main window hides to the tray and its page
// hears about it, or it closes and the run loop ends.
#include "shell/close_to_tray.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>

#include "fakes/fake_platform.h"
#include "lib/app.h"
#include "linux/gtk_test_util.h"
#include "platform/linux/shell_bridge.h"
#include "platform/linux/window_system.h"

namespace zeyo::linux_platform {
namespace {

using gtk_test::page_eval;
using gtk_test::spin_until;

// Creates a fresh temporary directory when constructed and removes it, with everything written
// under it, when destroyed.
struct TempDir {
  std::string path = [] {
    gchar* dir = g_dir_make_tmp("zeyo-tray-XXXXXX", nullptr);
    std::string out = dir;
    g_free(dir);
    return out;
  }();
  ~TempDir() { std::filesystem::remove_all(path); }
};

class CloseToTrayTest : public testing::Test {
 protected:
  // The bridge is built here rather than in the member list because its find_window callback
  // captures this and looks windows up in system_. It receives a pointer to
  // context_.state.close_to_tray, so later changes to that flag in a test reach it without
  // rebuilding anything.
  void SetUp() override {
    // As the shell does: events go through the command bridge to every page that listens.
    bridge_.emplace(ShellBridge::Options{
        .app_origin = "zeyo-app://localhost",
        .close_to_tray = &context_.state.close_to_tray,
        .find_window = [this](const std::string& label) -> GtkWindow* {
          auto* w = system_.find(label);
          return w ? w->gtk_window() : nullptr;
        },
    });
    system_.add_view_extension(&*bridge_);
    // Shell code emits through context_.emit, and this routes each event to bridge_->emit.
    context_.emit = [this](std::string_view event, const nlohmann::json& payload) {
      bridge_->emit(std::string(event), payload);
    };
    // The close handler is installed last, after emit and the bridge are ready.
    shell::install_close_handler(context_);
  }

  // Creates a window with the main window's options and only the label changed. It waits until the
  // view has stopped loading and has a URI, then until document.readyState is "complete", so the
  // script below runs against a finished page.
  LinuxWindow* open(const std::string& label) {
    auto options = main_window_options();
    options.label = label;
    EXPECT_TRUE(system_.create_window(options).ok());
    auto* w = system_.find(label);
    spin_until(
        [&] { return !webkit_web_view_is_loading(w->web_view()) && webkit_web_view_get_uri(w->web_view()); });
    spin_until([&] { return page_eval(w->web_view(), "return document.readyState") == "\"complete\""; });
    // Each page pushes every zeyo:event detail into __got and bumps __ticks every 5 ms. The
    // awaited event_listen subscribes the page to zeyo-hidden-to-tray before open returns, so no
    // later emission is missed.
    page_eval(
        w->web_view(),
        "window.__got = []; addEventListener('zeyo:event', e => __got.push(e.detail));"
        "window.__ticks = 0; setInterval(() => __ticks++, 5);"
        "await window.__ZEYO_BRIDGE__.invoke('event_listen', {event: 'zeyo-hidden-to-tray'}); return true");
    return w;
  }

  // Returns the page's events as a JSON list of [event, payload] pairs, which is "[]" while
  // nothing has arrived.
  static std::string heard(LinuxWindow* w) {
    return page_eval(w->web_view(), "return __got.map(d => [d.event, d.payload])");
  }

  // Declared before system_ because members are built in declaration order and system_'s options
  // read dir_.path.
  TempDir dir_;
  std::optional<ShellBridge> bridge_;  // outlives the windows, which detach from it as they close
  LinuxWindowSystem system_{{gtk_test::app_pages, {}, dir_.path + "/data", dir_.path + "/cache", false}};
  fakes::FakeSingleInstance single_instance_;
  fakes::FakeUrlSchemeRegistrar url_scheme_;
  fakes::FakeAutostart autostart_;
  platform::Platform platform_{system_, single_instance_, url_scheme_, autostart_, "", ""};
  ShellContext context_{platform_};
};

TEST_F(CloseToTrayTest, ClosingTheMainWindowHidesItAndTellsThePagesWhichKeepRunning) {
  LinuxWindow* main = open("main");
  LinuxWindow* other = open("media-picker");
  gtk_window_close(main->gtk_window());
  // The event reaches the page later than the close call, so the test waits for the first entry
  // before comparing exact lists.
  ASSERT_TRUE(spin_until([&] { return heard(main) != "[]"; }));
  EXPECT_EQ(heard(main), R"([["zeyo-hidden-to-tray",null]])");
  EXPECT_EQ(heard(other), heard(main));
  // The window is hidden, not destroyed: the system still finds the same object under "main".
  ASSERT_EQ(system_.find("main"), main);
  EXPECT_FALSE(main->is_visible());

  // The hidden page's timers still run.
  const std::string before = page_eval(main->web_view(), "return __ticks");
  // __ticks only grows through the page's setInterval, so a change shows that the hidden page
  // still runs.
  EXPECT_TRUE(spin_until([&] { return page_eval(main->web_view(), "return __ticks") != before; }));

  // Other windows close as usual, whatever the flag says.
  gtk_window_close(other->gtk_window());
  // Closing the other window removes it from the system. The unchanged list on main then shows
  // that no second hidden-to-tray event was sent.
  EXPECT_TRUE(spin_until([&] { return system_.find("media-picker") == nullptr; }));
  EXPECT_EQ(heard(main), R"([["zeyo-hidden-to-tray",null]])");
}

TEST_F(CloseToTrayTest, WithTheFlagOffTheLastWindowClosesAndTheRunLoopEndsWithZero) {
  LinuxWindow* main = open("main");
  context_.state.close_to_tray = false;
  // The close is posted so it runs inside the loop that run() starts. run() must then return by
  // itself with 0 once its only window is gone.
  system_.post([&] { gtk_window_close(main->gtk_window()); });
  EXPECT_EQ(system_.run(), 0);
  EXPECT_EQ(system_.find("main"), nullptr);
}

TEST_F(CloseToTrayTest, WithTheFlagOffAnotherOpenWindowKeepsTheRunUntilItClosesToo) {
  LinuxWindow* main = open("main");
  context_.state.close_to_tray = false;
  // A window of the shell's own, built outside the window system as the picker and the login window are.
  GtkWidget* picker = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_widget_show(picker);
  // Shared with the C callbacks through a pointer; it lives on this stack for the whole run.
  struct Seen {
    LinuxWindowSystem* system;
    GtkWidget* picker;
    bool main_gone_while_running = false;
  } seen{&system_, picker};
  system_.post([&] { gtk_window_close(main->gtk_window()); });
  // Every 200 ms, checks whether main is gone. The first time it is, while the loop is still
  // running, the callback records that and destroys the picker, which should let the run end.
  const guint check = g_timeout_add(
      200,
      +[](gpointer data) -> gboolean {
        auto* s = static_cast<Seen*>(data);
        if (s->system->find("main")) return G_SOURCE_CONTINUE;
        s->main_gone_while_running = true;
        gtk_widget_destroy(s->picker);
        return G_SOURCE_REMOVE;
      },
      &seen);
  // If the loop never ends, this makes run() return 1 after 15 seconds, so a hang shows up as a
  // failed expectation instead of a stuck test.
  const guint guard = g_timeout_add_seconds(
      15,
      +[](gpointer system) -> gboolean {
        static_cast<LinuxWindowSystem*>(system)->quit(1);
        return G_SOURCE_REMOVE;
      },
      &system_);
  EXPECT_EQ(system_.run(), 0);
  // Removed after the run so it cannot fire into a later test's loop.
  g_source_remove(guard);
  // If the run ended before main was seen gone, the check source still points at seen on this
  // stack, so it is removed and the picker is destroyed here.
  if (!seen.main_gone_while_running) {
    g_source_remove(check);
    gtk_widget_destroy(picker);
  }
  EXPECT_TRUE(seen.main_gone_while_running) << "the run ended while the other window was still open";
}

}  // namespace
}  // namespace zeyo::linux_platform
