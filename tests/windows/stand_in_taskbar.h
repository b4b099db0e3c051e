// With the null graphics driver Wine has no taskbar of its own, so tests put up a stand-in: a
// "Shell_TrayWnd" window that keeps the icons it is told about the way shell32 tells a taskbar
// (WM_COPYDATA, the NIM_* message in dwData, the icon's data in Wine's layout) and answers as a taskbar
// would: no second add, no change to an icon it lacks. Other processes' icons reach it while this
// thread pumps messages.
#pragma once

#include <windows.h>
// shellapi.h needs windows.h first.
#include <shellapi.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace zeyo::test {

// The head of Wine's icon record as shell32 sends it.
struct WineIconHead {
  LONG window;
  UINT id;
  UINT flags;
  UINT callback;
  WCHAR tip[128];
};

class StandInTaskbar {
 public:
  StandInTaskbar() {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &StandInTaskbar::proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"Shell_TrayWnd";
    RegisterClassExW(&wc);
    window_ = CreateWindowExW(0, L"Shell_TrayWnd", L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                              GetModuleHandleW(nullptr), this);
  }
  ~StandInTaskbar() {
    DestroyWindow(window_);
    UnregisterClassW(L"Shell_TrayWnd", GetModuleHandleW(nullptr));
  }
  StandInTaskbar(const StandInTaskbar&) = delete;
  StandInTaskbar& operator=(const StandInTaskbar&) = delete;

  struct Icon {
    UINT callback = 0;
    std::wstring tip;
  };
  std::map<std::pair<LONG, UINT>, Icon> icons;
  std::vector<DWORD> requests;  // NIM_* in the order they came

 private:
  static LRESULT CALLBACK proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    if (msg == WM_NCCREATE)
      SetWindowLongPtrW(hwnd, GWLP_USERDATA,
                        reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams));
    auto* self = reinterpret_cast<StandInTaskbar*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (msg != WM_COPYDATA || !self) return DefWindowProcW(hwnd, msg, wparam, lparam);
    const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lparam);
    if (cds->cbData < sizeof(WineIconHead)) return FALSE;
    const auto* head = static_cast<const WineIconHead*>(cds->lpData);
    const auto key = std::make_pair(head->window, head->id);
    const auto message = static_cast<DWORD>(cds->dwData);
    self->requests.push_back(message);
    const bool known = self->icons.count(key) != 0;
    switch (message) {
      case NIM_ADD:
        if (known) return FALSE;
        self->icons[key] = {head->callback, head->tip};
        return TRUE;
      case NIM_MODIFY:
        if (!known) return FALSE;
        if (head->flags & NIF_TIP) self->icons[key].tip = head->tip;
        return TRUE;
      case NIM_DELETE:
        return self->icons.erase(key) ? TRUE : FALSE;
      default:
        return known;
    }
  }
  HWND window_ = nullptr;
};

}  // namespace zeyo::test
