// Real GTK windows with WebKitGTK views on the app scheme: background, visibility, the extension seam, how
// pages are drawn, and how closing ends the run loop.
#include "platform/linux/window_system.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "fakes/fake_desktop.h"
#include "lib/app.h"
#include "lib/bridge/builtins.h"
#include "linux/gtk_test_util.h"
#include "platform/linux/window_operations.h"
#include "unit/page_call.h"

namespace zeyo::linux_platform {
namespace {

using gtk_test::page_eval;
using gtk_test::spin_until;

// Waits in two stages: first until WebKit has stopped loading and has a URI, then until page
// script sees `readyState` as "complete".
void wait_loaded(WebKitWebView* view) {
  spin_until([&] { return !webkit_web_view_is_loading(view) && webkit_web_view_get_uri(view); });
  spin_until([&] { return page_eval(view, "return document.readyState") == "\"complete\""; });
}

// Adds a document-start script and an echo handler with reply, as the command bridge does.
class EchoExtension : public ViewExtension {
 public:
  // Records the window label, then installs a script that runs at document start and an "echo"
  // handler that replies with "echo:" followed by the message text.
  void attach(const ViewContext& c) override {
    attached.push_back(c.window_label);
    add_document_start_script(c.content, "window.__startedBy = 'shell';");
    add_message_handler_with_reply(c.content, "echo", [](JSCValue* message, WebKitScriptMessageReply* reply) {
      // `jsc_value_to_string` returns a newly allocated string, freed with `g_free`; the answer is
      // unreffed after it has been handed to the reply.
      char* text = jsc_value_to_string(message);
      JSCValue* answer =
          jsc_value_new_string(jsc_value_get_context(message), (std::string("echo:") + text).c_str());
      g_free(text);
      webkit_script_message_reply_return_value(reply, answer);
      g_object_unref(answer);
    });
  }
  void detach(const ViewContext& c) override { detached.push_back(c.window_label); }
  std::vector<std::string> attached, detached;
};

class WindowSystemTest : public testing::Test {
 protected:
  // Each test builds a new window system with data and cache folders under a temporary directory,
  // and registers the extension before any window exists.
  void SetUp() override {
    dir_ = g_dir_make_tmp("zeyo-ws-XXXXXX", nullptr);
    system_ = std::make_unique<LinuxWindowSystem>(
        LinuxWindowSystem::Options{gtk_test::app_pages, {}, dir_ + "/data", dir_ + "/cache", false});
    system_->add_view_extension(&extension_);
  }
  void TearDown() override {
    // The system is destroyed before its folder is removed.
    system_.reset();
    std::filesystem::remove_all(dir_);
  }
  // Creates the window from the main options, looks it up by the label "main" and waits until its
  // page has loaded.
  LinuxWindow* open_main() {
    auto window = system_->create_window(main_window_options());
    EXPECT_TRUE(window.ok());
    auto* w = system_->find(std::string("main"));
    wait_loaded(w->web_view());
    return w;
  }

  std::string dir_;
  EchoExtension extension_;
  std::unique_ptr<LinuxWindowSystem> system_;
};

TEST_F(WindowSystemTest, MainWindowShowsTheEmbeddedPageOnTheDarkBackground) {
  LinuxWindow* w = open_main();
  EXPECT_EQ(page_eval(w->web_view(), "return location.href"), "\"zeyo-app://localhost/index.html\"");
  EXPECT_EQ(page_eval(w->web_view(), "return document.title"), "\"Кинолад\"");
  GdkRGBA bg;
  webkit_web_view_get_background_color(w->web_view(), &bg);
  // WebKit reports the color as fractions of 1; scaling by 255 and rounding gives back 11, 10 and
  // 26.
  EXPECT_EQ(std::lround(bg.red * 255), 11);
  EXPECT_EQ(std::lround(bg.green * 255), 10);
  EXPECT_EQ(std::lround(bg.blue * 255), 26);
  EXPECT_STREQ(gtk_window_get_title(w->gtk_window()), "Кинолад");
  // A second window with the same options is refused.
  EXPECT_FALSE(system_->create_window(main_window_options()).ok());  // one "main" only
}

TEST_F(WindowSystemTest, ExtensionsAttachBeforeThePageAndAnswerMessages) {
  LinuxWindow* w = open_main();
  EXPECT_EQ(extension_.attached, std::vector<std::string>{"main"});
  // The page sees the value set by the document-start script, so that script ran before this
  // evaluation.
  EXPECT_EQ(page_eval(w->web_view(), "return window.__startedBy"), "\"shell\"");
  // Posting to a handler with reply returns a promise, which resolves to the native answer.
  EXPECT_EQ(page_eval(w->web_view(), "return await window.webkit.messageHandlers.echo.postMessage('hi')"),
            "\"echo:hi\"");
}

// Shell events reach pages through the command bridge (bridge_view_test.cpp), not through windows.
TEST_F(WindowSystemTest, HideAndShowReachThePage) {
  LinuxWindow* w = open_main();
  ASSERT_TRUE(w->hide().ok());
  EXPECT_FALSE(w->is_visible());
  // The visibility change reaches the page asynchronously, so the test waits for it before
  // checking.
  spin_until([&] { return page_eval(w->web_view(), "return document.visibilityState") == "\"hidden\""; });
  EXPECT_EQ(page_eval(w->web_view(), "return document.visibilityState"), "\"hidden\"");
  ASSERT_TRUE(w->unminimize().ok());
  ASSERT_TRUE(w->show().ok());
  ASSERT_TRUE(w->focus().ok());
  EXPECT_TRUE(w->is_visible());
}

TEST_F(WindowSystemTest, WithoutAGpuPagesAreDrawnWithoutCompositingLayers) {
  // This fixture's window system looks at the real /dev/dri; two more look at folders made here.
  const std::string with_gpu = dir_ + "/dri-gpu", without = dir_ + "/dri-none";
  std::filesystem::create_directories(with_gpu);
  std::filesystem::create_directories(without);
  std::ofstream(with_gpu + "/renderD128").put('\n');
  for (const auto& [folder, accelerated] : {std::pair{with_gpu, true}, std::pair{without, false}}) {
    // The previous system is destroyed first, so only one exists at a time.
    system_.reset();
    LinuxWindowSystem::Options options{gtk_test::app_pages, {}, dir_ + "/data", dir_ + "/cache", false};
    options.dri_folder = folder;
    system_ = std::make_unique<LinuxWindowSystem>(options);
    LinuxWindow* w = open_main();
    const auto policy = [&] {
      return webkit_settings_get_hardware_acceleration_policy(webkit_web_view_get_settings(w->web_view()));
    };
    // Without a GPU the view's policy is NEVER and the drawing state reports no layers; with one,
    // the policy is something else and layers are on.
    EXPECT_EQ(policy() == WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER, !accelerated) << folder;
    EXPECT_EQ(system_->drawing().draws_with_layers(), accelerated) << folder;
    // The page loads either way.
    EXPECT_EQ(page_eval(w->web_view(), "return document.title"), "\"Кинолад\"") << folder;

    // A page about to show a video asks for layers: then every page has them, and asking again changes
    // nothing.
    GtkWindowOperations operations({}, {}, &system_->drawing());
    fakes::FakeTaskbar taskbar;
    fakes::FakeNotifier notifier;
    fakes::FakeOpener opener;
    zeyo::bridge::Dispatcher d("0123456789abcdefghij");
    zeyo::bridge::add_window_commands(
        d, {.windows = operations, .taskbar = taskbar, .notifier = notifier, .opener = opener});
    // Asked twice: the first call turns layers on if they were off, the second must keep them on,
    // and each call answers null.
    for (int ask = 0; ask < 2; ++ask) {
      const auto answer = zeyo::bridge::page_call(d, "main", "prepare_video_drawing");
      ASSERT_TRUE(answer.ok()) << answer.error();
      EXPECT_TRUE(answer->is_null());
      EXPECT_TRUE(system_->drawing().draws_with_layers()) << folder;
      EXPECT_NE(policy(), WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER) << folder;
    }
    EXPECT_EQ(page_eval(w->web_view(), "return document.title"), "\"Кинолад\"") << folder;
  }
}

TEST_F(WindowSystemTest, ClosingTheLastWindowEndsTheRunLoopWithZero) {
  LinuxWindow* w = open_main();
  int asked = 0;
  // The handler's return value decides whether the window closes: false on the first request keeps
  // it open, true on later ones lets it close.
  system_->set_close_request_handler([&](platform::Window& window) {
    EXPECT_EQ(window.label(), "main");
    return ++asked > 1;  // keep it the first time, as closing to the tray would
  });
  gtk_window_close(w->gtk_window());
  spin_until([&] { return asked == 1; });
  ASSERT_NE(system_->find("main"), nullptr);

  // Posting the close makes it run inside `run`. Closing the last window then ends `run` with 0,
  // removes the window and detaches the extension exactly once.
  system_->post([&] { gtk_window_close(system_->find("main")->gtk_window()); });
  EXPECT_EQ(system_->run(), 0);
  EXPECT_EQ(system_->find("main"), nullptr);
  EXPECT_EQ(extension_.detached, std::vector<std::string>{"main"});
}

}  // namespace
}  // namespace zeyo::linux_platform

namespace zeyo::linux_platform {
namespace {

// A missing folder, an empty folder and a folder holding only a subdirectory all count as no GPU;
// a `renderD128` file or a `card0` file counts on its own.
TEST(GpuDevice, OnlyADrmNodeCountsAsAGpu) {
  const auto folder = std::filesystem::temp_directory_path() / "zeyo-dri-test";
  std::filesystem::remove_all(folder);
  EXPECT_FALSE(has_gpu_device(folder.string()));  // no folder at all, as on this kind of server
  std::filesystem::create_directories(folder);
  EXPECT_FALSE(has_gpu_device(folder.string()));
  std::filesystem::create_directories(folder / "by-path");
  EXPECT_FALSE(has_gpu_device(folder.string()));
  for (const char* node : {"renderD128", "card0"}) {
    std::ofstream(folder / node) << "";
    EXPECT_TRUE(has_gpu_device(folder.string())) << node;
    std::filesystem::remove(folder / node);
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace zeyo::linux_platform
