/*
 * Runs the notification-area icon. show registers a hidden window class, creates the window with
 * this object as its creation parameter and adds the icon, whose messages then reach window_proc.
 * window_proc finds the object through the window's user data and turns clicks into the primary
 * choice or a popup menu. Chosen commands come back to on_choice_ by index, with build_tray_menu
 * and tray_item_of keeping ids and places in step.
 */
#include "platform/windows/tray.h"

#include "lib/secure_storage.h"
#include "platform/windows/text.h"

namespace zeyo::platform::windows {

HMENU build_tray_menu(const platform::TrayMenu& items) {
  HMENU menu = CreatePopupMenu();
  if (!menu) return nullptr;
  // Item i gets command i + kFirstMenuCommand, so three items take ids 1, 2 and 3; tray_item_of
  // undoes this.
  UINT command = kFirstMenuCommand;
  for (const auto& text : items.items)
    AppendMenuW(menu, MF_STRING | MF_ENABLED, command++, widen(text).c_str());
  return menu;
}

std::optional<std::size_t> tray_item_of(UINT command, std::size_t count) {
  // Testing the lower bound before subtracting keeps the unsigned difference from wrapping: with
  // count 3, ids 1 to 3 give items 0 to 2, while 0 and 4 give none.
  if (command < kFirstMenuCommand || command - kFirstMenuCommand >= count) return std::nullopt;
  return command - kFirstMenuCommand;
}

NotificationAreaTray::NotificationAreaTray(HICON icon) : icon_(icon) {}

NotificationAreaTray::~NotificationAreaTray() {
  // The icon is named by window and id, so it is removed while window_ is still valid; the class
  // is unregistered only after its window is gone.
  if (icon_added_) {
    NOTIFYICONDATAW data = icon_data();
    Shell_NotifyIconW(NIM_DELETE, &data);
  }
  if (window_) DestroyWindow(window_);
  UnregisterClassW(kTrayWindowClass, GetModuleHandleW(nullptr));
}

NOTIFYICONDATAW NotificationAreaTray::icon_data() const {
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof data;
  data.hWnd = window_;
  data.uID = kTrayIconId;
  data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_SHOWTIP;
  data.uCallbackMessage = kTrayCallback;
  data.hIcon = icon_;
  const std::wstring tip = widen(menu_.tooltip);
  // The tooltip is cut to one less than the field's length, and the zeroed struct supplies the
  // terminator.
  wcsncpy(data.szTip, tip.c_str(), std::size(data.szTip) - 1);
  return data;
}

bool NotificationAreaTray::add_icon() {
  NOTIFYICONDATAW data = icon_data();
  icon_added_ = Shell_NotifyIconW(NIM_ADD, &data);
  if (icon_added_) {
    // Version 4: the mouse event arrives in LOWORD(lParam), the menu key as WM_CONTEXTMENU.
    data.uVersion = NOTIFYICON_VERSION_4;
    version_4_ = Shell_NotifyIconW(NIM_SETVERSION, &data);
  }
  return icon_added_;
}

Status NotificationAreaTray::show(const platform::TrayMenu& menu,
                                  std::function<void(std::size_t item)> on_choice) {
  if (window_) return error("the tray icon is already shown");
  menu_ = menu;
  on_choice_ = std::move(on_choice);
  const HINSTANCE module = GetModuleHandleW(nullptr);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = &NotificationAreaTray::window_proc;
  wc.hInstance = module;
  wc.lpszClassName = kTrayWindowClass;
  RegisterClassExW(&wc);
  window_ = CreateWindowExW(WS_EX_TOOLWINDOW, kTrayWindowClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                            module, this);
  if (!window_)
    return error("cannot create the tray window: " + zeyo::secure::windows_error_text(GetLastError()));
  // Until this is set, taskbar_created_ is 0, which window_proc guards against so that no early
  // message is taken for a taskbar restart.
  taskbar_created_ = RegisterWindowMessageW(L"TaskbarCreated");
  // Without a taskbar yet (early at logon) the icon comes with "TaskbarCreated"; not an error.
  add_icon();
  return Status::success();
}

void NotificationAreaTray::open_menu() {
  HMENU menu = build_tray_menu(menu_);
  if (!menu) return;
  POINT at{};
  GetCursorPos(&at);
  // The menu closes on a click elsewhere only while our window is in front.
  SetForegroundWindow(window_);
  const UINT chosen = static_cast<UINT>(TrackPopupMenuEx(
      menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON | TPM_BOTTOMALIGN, at.x, at.y, window_, nullptr));
  PostMessageW(window_, WM_NULL, 0, 0);
  DestroyMenu(menu);
  // With TPM_RETURNCMD and TPM_NONOTIFY the choice is returned rather than sent. Reposting it as
  // WM_COMMAND handles it after the menu is destroyed, and 0 means the menu was dismissed.
  if (chosen) PostMessageW(window_, WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
}

LRESULT CALLBACK NotificationAreaTray::window_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == WM_NCCREATE) {
    const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lparam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
    return DefWindowProcW(hwnd, msg, wparam, lparam);
  }
  // Messages before WM_NCCREATE and after WM_NCDESTROY find no object and go to the default
  // procedure.
  auto* self = reinterpret_cast<NotificationAreaTray*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!self) return DefWindowProcW(hwnd, msg, wparam, lparam);
  if (msg == self->taskbar_created_ && msg != 0) {
    // A restarted taskbar has forgotten every icon.
    self->add_icon();
    return 0;
  }
  switch (msg) {
    case kTrayCallback:
      switch (LOWORD(lparam)) {
        case WM_LBUTTONUP:
        case NIN_KEYSELECT:
          if (self->on_choice_) self->on_choice_(self->menu_.primary);
          return 0;
        // Version 4 follows a right button's release with WM_CONTEXTMENU: one menu, not two.
        case WM_RBUTTONUP:
          if (!self->version_4_) self->open_menu();
          return 0;
        case WM_CONTEXTMENU:
          self->open_menu();
          return 0;
        default:
          return 0;
      }
    case WM_COMMAND:
      if (const auto item = tray_item_of(LOWORD(wparam), self->menu_.items.size()); item && self->on_choice_)
        self->on_choice_(*item);
      return 0;
    case WM_NCDESTROY:
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
      return DefWindowProcW(hwnd, msg, wparam, lparam);
    default:
      return DefWindowProcW(hwnd, msg, wparam, lparam);
  }
}

}  // namespace zeyo::platform::windows
