// The notification-area icon: the menu's tooltip, the executable's icon, a left click (on release) chooses
// the menu's primary item, the right button opens the menu. A hidden top-level window takes the
// icon's messages; top-level, because only such windows hear "TaskbarCreated" when the taskbar restarts.
#pragma once

#include <windows.h>
// shellapi.h needs windows.h first.
#include <shellapi.h>

#include <functional>
#include <optional>

#include "platform/tray.h"

namespace zeyo::platform::windows {

inline constexpr wchar_t kTrayWindowClass[] = L"ru.tarnwell.zeyo-tray";
inline constexpr UINT kTrayIconId = 1;
inline constexpr UINT kTrayCallback = WM_APP + 7;
// Menu command ids: the item's place in the menu, from 1 (0 means "nothing chosen").
inline constexpr UINT kFirstMenuCommand = 1;

// The menu as a Win32 popup menu; the caller destroys it.
HMENU build_tray_menu(const platform::TrayMenu& menu);
// The item of a menu command id in a menu of `count` items, none for an id that is not ours.
std::optional<std::size_t> tray_item_of(UINT command, std::size_t count);

class NotificationAreaTray final : public platform::Tray {
 public:
  explicit NotificationAreaTray(HICON icon);  // not owned; must outlive the tray
  ~NotificationAreaTray() override;           // takes the icon away
  NotificationAreaTray(const NotificationAreaTray&) = delete;
  NotificationAreaTray& operator=(const NotificationAreaTray&) = delete;

  Status show(const platform::TrayMenu& menu, std::function<void(std::size_t item)> on_choice) override;

  HWND window() const { return window_; }
  // The last Shell_NotifyIconW answers, for whoever needs to know whether the icon is up.
  bool icon_added() const { return icon_added_; }

 private:
  static LRESULT CALLBACK window_proc(HWND, UINT, WPARAM, LPARAM);
  NOTIFYICONDATAW icon_data() const;
  bool add_icon();
  void open_menu();

  HICON icon_;
  HWND window_ = nullptr;
  UINT taskbar_created_ = 0;
  bool icon_added_ = false;
  bool version_4_ = false;
  platform::TrayMenu menu_;
  std::function<void(std::size_t)> on_choice_;
};

}  // namespace zeyo::platform::windows
