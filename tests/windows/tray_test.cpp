// The tray icon under Wine, through the real Shell_NotifyIconW and a stand-in taskbar (stand_in_taskbar.h).
#include "platform/windows/tray.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

#include "shell/tray_menu.h"
#include "windows/stand_in_taskbar.h"

namespace zeyo::platform::windows {
namespace {

using shell::TrayAction;
using test::StandInTaskbar;

// The shared menu, with each chosen item read back as its action.
Status show_shared_menu(NotificationAreaTray& tray, std::vector<TrayAction>& actions) {
  // The tray hands back the index of the chosen item. This helper maps it through shell::kTrayMenu
  // to that item's action.
  return tray.show(shell::tray_menu(),
                   [&actions](std::size_t item) { actions.push_back(shell::kTrayMenu[item].action); });
}

std::pair<LONG, UINT> key_of(const NotificationAreaTray& tray) {
  return {static_cast<LONG>(reinterpret_cast<LONG_PTR>(tray.window())), kTrayIconId};
}

// NIM_MODIFY only succeeds for an icon the taskbar already knows, so this works as a probe for
// whether the icon is present. The zeroed struct plus a copy limited to size - 1 keeps szTip
// terminated.
BOOL modify_tip(HWND window, const wchar_t* tip) {
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof data;
  data.hWnd = window;
  data.uID = kTrayIconId;
  data.uFlags = NIF_TIP;
  wcsncpy(data.szTip, tip, std::size(data.szTip) - 1);
  return Shell_NotifyIconW(NIM_MODIFY, &data);
}

TEST(Tray, TheIconComesWithItsTooltipReturnsAfterATaskbarRestartAndGoesWithTheTray) {
  StandInTaskbar taskbar;
  HWND tray_window = nullptr;
  {
    // The inner scope ends the tray's life before the checks after it. Destroying the tray must
    // send NIM_DELETE and destroy its window.
    NotificationAreaTray tray(LoadIconW(nullptr, IDI_APPLICATION));
    ASSERT_TRUE(tray.show(shell::tray_menu(), [](std::size_t) {}));
    tray_window = tray.window();
    ASSERT_TRUE(tray.icon_added());
    ASSERT_EQ(taskbar.icons.size(), 1u);
    const auto& icon = taskbar.icons.at(key_of(tray));
    EXPECT_EQ(icon.tip, L"Zeyo");
    EXPECT_EQ(icon.callback, kTrayCallback);
    EXPECT_TRUE(modify_tip(tray_window, L"Zeyo"));

    // A restarted taskbar knows no icons; "TaskbarCreated" reaches every top-level window.
    taskbar.icons.clear();
    // Once the taskbar's icons are cleared, modifying the icon fails. Only the "TaskbarCreated"
    // broadcast brings the icon back.
    EXPECT_FALSE(modify_tip(tray_window, L"Zeyo"));
    SendMessageW(tray_window, RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
    EXPECT_EQ(taskbar.icons.count(key_of(tray)), 1u);
    EXPECT_TRUE(modify_tip(tray_window, L"Zeyo"));
  }
  EXPECT_TRUE(taskbar.icons.empty());
  EXPECT_EQ(taskbar.requests.back(), static_cast<DWORD>(NIM_DELETE));
  EXPECT_FALSE(IsWindow(tray_window));
}

TEST(Tray, ClicksAndMenuCommandsReachTheHandler) {
  StandInTaskbar taskbar;
  std::vector<TrayAction> actions;
  NotificationAreaTray tray(LoadIconW(nullptr, IDI_APPLICATION));
  ASSERT_TRUE(show_shared_menu(tray, actions));
  const HWND w = tray.window();

  // Only a left-button release shows the main window. Command ids 1 and 2 map to the two menu
  // items, and id 3 is ignored. Press and move messages do nothing.
  const struct {
    const char* name;
    UINT msg;
    WPARAM wparam;
    LPARAM lparam;
    std::vector<TrayAction> expected;
  } cases[] = {
      {"left button released", kTrayCallback, 0, WM_LBUTTONUP, {TrayAction::kShowMainWindow}},
      {"left button pressed only", kTrayCallback, 0, WM_LBUTTONDOWN, {}},
      {"a move over the icon", kTrayCallback, 0, WM_MOUSEMOVE, {}},
      {"menu: open", WM_COMMAND, MAKEWPARAM(1, 0), 0, {TrayAction::kShowMainWindow}},
      {"menu: quit", WM_COMMAND, MAKEWPARAM(2, 0), 0, {TrayAction::kQuit}},
      {"a command that is not ours", WM_COMMAND, MAKEWPARAM(3, 0), 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The action list is cleared before each case, so each case sees only the actions its own
    // message caused.
    actions.clear();
    SendMessageW(w, c.msg, c.wparam, c.lparam);
    EXPECT_EQ(actions, c.expected);
  }
}

TEST(Tray, TheMenuHasTheSharedItemsInOrder) {
  HMENU menu = build_tray_menu(shell::tray_menu());
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(GetMenuItemCount(menu), static_cast<int>(shell::kTrayMenu.size()));
  for (UINT i = 0; i < shell::kTrayMenu.size(); ++i) {
    wchar_t text[64] = {};
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_ID | MIIM_STRING | MIIM_STATE;
    info.dwTypeData = text;
    info.cch = std::size(text);
    ASSERT_TRUE(GetMenuItemInfoW(menu, i, TRUE, &info));
    EXPECT_EQ(info.fState & (MFS_DISABLED | MFS_GRAYED), 0u);
    // tray_item_of maps a command id back to its menu index, given the menu's length. For every
    // item, this must return the item's position.
    EXPECT_EQ(tray_item_of(info.wID, shell::kTrayMenu.size()), i);
    EXPECT_EQ(std::wstring(text), i == 0 ? L"Открыть Zeyo" : L"Выйти из Zeyo");
  }
  DestroyMenu(menu);
}

// The right button opens the real popup menu; keys pressed in it choose the quit item.
TEST(Tray, TheRightButtonOpensTheMenuAndItsChoiceReachesTheHandler) {
  StandInTaskbar taskbar;
  std::vector<TrayAction> actions;
  NotificationAreaTray tray(LoadIconW(nullptr, IDI_APPLICATION));
  ASSERT_TRUE(show_shared_menu(tray, actions));
  // menu_seen is static because the TIMERPROC lambda cannot capture. It is reset here because a
  // static value survives across test runs.
  static bool menu_seen = false;
  menu_seen = false;
  // A thread timer with no window still fires inside the popup's modal loop. FindWindowW looks for
  // the system popup-menu class there.
  const UINT_PTR timer = SetTimer(nullptr, 0, 100, [](HWND, UINT, UINT_PTR, DWORD) {
    HWND menu = FindWindowW(L"#32768", nullptr);
    // The guard makes the keys go only to the first menu found.
    if (!menu || menu_seen) return;
    menu_seen = true;
    // Two downs then Return select the second item, the quit item.
    for (const WPARAM key : {VK_DOWN, VK_DOWN, VK_RETURN}) PostMessageW(menu, WM_KEYDOWN, key, 0);
  });
  // Both forms a taskbar sends for the right button: version 4's WM_CONTEXTMENU or a plain release.
  SendMessageW(tray.window(), kTrayCallback, 0, WM_CONTEXTMENU);
  SendMessageW(tray.window(), kTrayCallback, 0, WM_RBUTTONUP);
  KillTimer(nullptr, timer);
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  EXPECT_TRUE(menu_seen);
  EXPECT_EQ(actions, std::vector<TrayAction>{TrayAction::kQuit});
}

}  // namespace
}  // namespace zeyo::platform::windows
