// Win32 frames and the page's window operations under Wine, checked against what user32 itself reports
// for the created window.
#include "platform/windows/window_system.h"

#include <gtest/gtest.h>

#include <thread>

#include "lib/app.h"
#include "platform/windows/registry.h"
#include "platform/windows/window_operations.h"

namespace zeyo::platform::windows {
namespace {

// The host offers no web view, so windows are created without a page. The operations find windows
// through the window system's frames by label.
struct WindowSystemTest : ::testing::Test {
  NoWebViewHost host;
  Win32WindowSystem windows{host};
  Win32WindowOperations operations{[this](std::string_view label) { return windows.find_frame(label); }};

  // The main window's own options, smaller: Wine's null display is 1024 × 768, and a window larger than
  // its screen is clamped by the system.
  HWND open_main() {
    WindowOptions options = main_window_options();
    options.width = 640;
    options.height = 400;
    options.min_width = 500;
    options.min_height = 300;
    auto made = windows.create_window(options);
    EXPECT_TRUE(made) << made.error();
    return windows.find_frame("main");
  }
};

RECT window_rect(HWND hwnd) {
  RECT r{};
  GetWindowRect(hwnd, &r);
  return r;
}

TEST_F(WindowSystemTest, TheMainWindowHasItsAttributesAndTheGettersReportItsRealGeometry) {
  const HWND hwnd = open_main();
  ASSERT_NE(hwnd, nullptr);
  // Window creation still succeeds without a web view. The missing view is reported only through
  // last_view_error.
  EXPECT_EQ(windows.last_view_error(), "no web view is available in this build");
  const auto w = operations.find("main");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(operations.find("vk-login"), nullptr);

  // The scale is the window's DPI divided by 96. At 96 DPI the inner size is 640 × 400; at 144 DPI
  // the scale is 1.5 and the size is 960 × 600.
  const double scale = GetDpiForWindow(hwnd) / 96.0;
  EXPECT_EQ(w->title(), "Кинолад");
  EXPECT_TRUE(w->is_visible());
  EXPECT_DOUBLE_EQ(w->fractional_scale_factor(), scale);
  EXPECT_EQ(w->inner_size(), (PixelSize{static_cast<int>(640 * scale), static_cast<int>(400 * scale)}));
  const RECT outer = window_rect(hwnd);
  EXPECT_EQ(w->outer_size(), (PixelSize{outer.right - outer.left, outer.bottom - outer.top}));
  EXPECT_EQ(w->outer_position(), (PixelPosition{outer.left, outer.top}));
  POINT client{0, 0};
  ClientToScreen(hwnd, &client);
  EXPECT_EQ(w->inner_position(), (PixelPosition{client.x, client.y}));
  EXPECT_GT(w->inner_position()->y, w->outer_position()->y) << "the title bar is above the page";

  // Centred on the primary monitor's work area (it may be smaller than the window).
  MONITORINFO mi{};
  mi.cbSize = sizeof mi;
  GetMonitorInfoW(MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY), &mi);
  // Centring means the opposite edges sum to the same total as the work area's, with 1 pixel of
  // slack for odd sizes. For example, a work area from 0 to 1024 and a width of 660 give left 182
  // and right 842, which sum to 1024.
  EXPECT_NEAR(outer.left + outer.right, mi.rcWork.left + mi.rcWork.right, 1);
  EXPECT_NEAR(outer.top + outer.bottom, mi.rcWork.top + mi.rcWork.bottom, 1);

  // Never smaller than the smallest inner size.
  SetWindowPos(hwnd, nullptr, 0, 0, 200, 150, SWP_NOMOVE | SWP_NOZORDER);
  // Asking for 200 × 150 still leaves the inner size at the minimum of 500 × 300, scaled.
  EXPECT_EQ(w->inner_size(), (PixelSize{static_cast<int>(500 * scale), static_cast<int>(300 * scale)}));

  const auto monitor = w->current_monitor();
  ASSERT_TRUE(monitor);
  EXPECT_EQ(monitor->position, (PixelPosition{0, 0}));
  // With one display, the current monitor starts at the origin and spans the full screen metrics.
  EXPECT_EQ(monitor->size, (PixelSize{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}));
  EXPECT_EQ(operations.primary_monitor(), monitor);
  const auto all = operations.available_monitors();
  ASSERT_FALSE(all.empty());
  EXPECT_NE(std::find(all.begin(), all.end(), *monitor), all.end());
  EXPECT_EQ(monitor->name.rfind("\\\\.\\DISPLAY", 0), 0u) << monitor->name;

  ASSERT_TRUE(SetCursorPos(37, 41));
  EXPECT_EQ(operations.cursor_position(), (PixelPosition{37, 41}));
}

TEST_F(WindowSystemTest, StateQueriesFollowTheWindowAndToggleMaximizeFlipsIt) {
  const HWND hwnd = open_main();
  const auto w = operations.find("main");
  ASSERT_NE(w, nullptr);
  // find_window gives the Window object whose show, hide, focus and unminimize calls are checked
  // against the operations' view.
  auto* main = windows.find_window("main");

  w->toggle_maximize();
  EXPECT_TRUE(w->is_maximized());
  EXPECT_TRUE(IsZoomed(hwnd));
  w->toggle_maximize();
  EXPECT_FALSE(w->is_maximized());

  ShowWindow(hwnd, SW_MINIMIZE);
  EXPECT_TRUE(w->is_minimized());
  EXPECT_TRUE(main->unminimize());
  EXPECT_FALSE(w->is_minimized());

  EXPECT_TRUE(main->hide());
  EXPECT_FALSE(w->is_visible());
  EXPECT_FALSE(main->is_visible());
  EXPECT_TRUE(main->show());
  EXPECT_TRUE(w->is_visible());
  (void)main->focus();
  // The system may refuse to bring the window to the foreground, so focus's result is ignored.
  // Only agreement with GetForegroundWindow is checked.
  EXPECT_EQ(w->is_focused(), GetForegroundWindow() == hwnd);
}

TEST(WindowTheme, FollowsTheUsersAppsSetting) {
  const wchar_t* key = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
  RegistryKey k;
  ASSERT_EQ(create_key(HKEY_CURRENT_USER, key, k), ERROR_SUCCESS);
  // A value of 0 means dark and 1 means light. After the value is deleted, the theme falls back to
  // light.
  for (const auto& [value, theme] : {std::pair{0ul, Theme::kDark}, std::pair{1ul, Theme::kLight}}) {
    const DWORD v = value;
    ASSERT_EQ(RegSetValueExW(k.get(), L"AppsUseLightTheme", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v),
                             sizeof v),
              ERROR_SUCCESS);
    EXPECT_EQ(system_theme(), theme) << value;
  }
  ASSERT_EQ(delete_value(HKEY_CURRENT_USER, key, L"AppsUseLightTheme"), ERROR_SUCCESS);
  EXPECT_EQ(system_theme(), Theme::kLight);
}

TEST_F(WindowSystemTest, CloseRequestsAskTheHandlerAndTheLastWindowEndsTheLoop) {
  const HWND hwnd = open_main();
  bool keep = true;
  int asked = 0;
  // The handler's result decides whether the window closes. While keep is true it returns false,
  // and the window survives.
  windows.set_close_request_handler([&](Window& w) {
    ++asked;
    EXPECT_EQ(w.label(), "main");
    return !keep;
  });
  SendMessageW(hwnd, WM_CLOSE, 0, 0);
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(IsWindow(hwnd));
  EXPECT_NE(windows.find_window("main"), nullptr);

  keep = false;
  // A task from another thread runs on the loop's thread; the close it asks for ends the loop with 0.
  const DWORD loop_thread = GetCurrentThreadId();
  DWORD ran_on = 0;
  // The thread is joined before run() starts, so the task is already queued when the loop begins.
  // The loop must run the task on its own thread.
  std::thread([&] {
    windows.post([&, hwnd] {
      ran_on = GetCurrentThreadId();
      PostMessageW(hwnd, WM_CLOSE, 0, 0);
    });
  }).join();
  // Closing the last window ends run() with exit code 0.
  EXPECT_EQ(windows.run(), 0);
  EXPECT_EQ(ran_on, loop_thread);
  EXPECT_EQ(asked, 2);
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_EQ(windows.find_window("main"), nullptr);
}

TEST_F(WindowSystemTest, QuitFromAnotherThreadEndsTheLoopWithItsCode) {
  open_main();
  // quit(5) is called from another thread before the loop exists. run() must still return 5.
  std::thread([&] { windows.quit(5); }).join();
  EXPECT_EQ(windows.run(), 5);
}

}  // namespace
}  // namespace zeyo::platform::windows
