// The notification-area icon: tooltip "Zeyo", the executable's icon, a left click (on release) brings the
// main window back, the right button opens the shared two-item menu. A hidden top-level window takes the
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
// Menu command ids: the item's place in the shared menu, from 1 (0 means "nothing chosen").
inline constexpr UINT kFirstMenuCommand = 1;

// The shared menu as a Win32 popup menu; the caller destroys it.
HMENU build_tray_menu();
// The action of a menu command id, none for an id that is not ours.
std::optional<shell::TrayAction> tray_action_of(UINT command);

class NotificationAreaTray final : public platform::Tray {
 public:
  explicit NotificationAreaTray(HICON icon);  // not owned; must outlive the tray
  ~NotificationAreaTray() override;           // takes the icon away
  NotificationAreaTray(const NotificationAreaTray&) = delete;
  NotificationAreaTray& operator=(const NotificationAreaTray&) = delete;

  Status show(std::function<void(shell::TrayAction)> on_action) override;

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
  std::function<void(shell::TrayAction)> on_action_;
};

}  // namespace zeyo::platform::windows
