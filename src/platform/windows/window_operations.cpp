/*
 * Wraps Win32 frames in the platform's window-query interface and answers monitor, theme and
 * pointer questions in physical pixels. `find` resolves a label through the injected frame lookup
 * and hands back a Win32OperableWindow that asks user32 afresh on every call, caching nothing.
 * `describe_monitor` is shared by the window's current monitor, the enumeration of all monitors
 * and the primary-monitor query, so all three fill the same fields the same way. `system_theme`
 * reports dark only when the registry value is a DWORD whose four bytes are all zero.
 */
#include "platform/windows/window_operations.h"

#include <shellscalingapi.h>

#include "platform/windows/registry.h"
#include "platform/windows/text.h"

namespace zeyo::platform::windows {
namespace {

// Width and height come from the edges: a rectangle with left 100 and right 900 is 800 wide.
platform::PixelSize size_of(const RECT& r) { return {r.right - r.left, r.bottom - r.top}; }

class Win32OperableWindow final : public platform::OperableWindow {
 public:
  explicit Win32OperableWindow(HWND hwnd) : hwnd_(hwnd) {}

  std::string title() const override {
    // Allocates the reported length plus room for the terminator GetWindowTextW writes, then trims
    // to the count actually copied: a five-character title allocates 6 and ends at 5.
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(hwnd_)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(hwnd_, text.data(), static_cast<int>(text.size()))));
    return narrow(text);
  }
  bool is_visible() const override { return IsWindowVisible(hwnd_); }
  bool is_minimized() const override { return IsIconic(hwnd_); }
  bool is_maximized() const override { return IsZoomed(hwnd_); }
  bool is_focused() const override { return GetForegroundWindow() == hwnd_; }
  // Rounds the fractional scale half up: 144 DPI gives 1.5 and becomes 2, while 120 DPI gives 1.25
  // and becomes 1.
  int scale_factor() const override { return static_cast<int>(fractional_scale_factor() + 0.5); }
  double fractional_scale_factor() const override {
    const UINT dpi = GetDpiForWindow(hwnd_);
    // GetDpiForWindow answers 0 for an invalid handle, and that case falls back to 1.0. Otherwise
    // 96 DPI maps to 1.0 and 192 DPI to 2.0.
    return dpi ? static_cast<double>(dpi) / USER_DEFAULT_SCREEN_DPI : 1.0;
  }
  platform::PixelSize inner_size() const override {
    RECT r{};
    GetClientRect(hwnd_, &r);
    return size_of(r);
  }
  platform::PixelSize outer_size() const override {
    RECT r{};
    GetWindowRect(hwnd_, &r);
    return size_of(r);
  }
  std::optional<platform::PixelPosition> inner_position() const override {
    // The client area's origin, mapped to screen coordinates, is the inner position. A failed
    // mapping yields no position rather than (0, 0).
    POINT p{0, 0};
    if (!ClientToScreen(hwnd_, &p)) return std::nullopt;
    return platform::PixelPosition{p.x, p.y};
  }
  std::optional<platform::PixelPosition> outer_position() const override {
    RECT r{};
    if (!GetWindowRect(hwnd_, &r)) return std::nullopt;
    return platform::PixelPosition{r.left, r.top};
  }
  std::optional<platform::Monitor> current_monitor() const override {
    // With MONITOR_DEFAULTTONULL a window on no monitor gives null, which becomes an empty
    // optional instead of the nearest monitor.
    const HMONITOR m = MonitorFromWindow(hwnd_, MONITOR_DEFAULTTONULL);
    if (!m) return std::nullopt;
    return describe_monitor(m);
  }
  // Chooses restore or maximise from the window's state at the moment of the call.
  void toggle_maximize() override { ShowWindow(hwnd_, IsZoomed(hwnd_) ? SW_RESTORE : SW_MAXIMIZE); }

 private:
  HWND hwnd_;
};

// Callback for EnumDisplayMonitors; the LPARAM carries the caller's vector. Returning TRUE keeps
// the enumeration going so that each monitor is appended.
BOOL CALLBACK collect_monitor(HMONITOR monitor, HDC, LPRECT, LPARAM all) {
  reinterpret_cast<std::vector<platform::Monitor>*>(all)->push_back(describe_monitor(monitor));
  return TRUE;
}

}  // namespace

platform::Theme system_theme() {
  RegistryValue value;
  // Only a successful read of a DWORD of at least four bytes, all zero, means dark. A missing key,
  // another type or any nonzero value falls through to light.
  if (read_value(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                 L"AppsUseLightTheme", value) == ERROR_SUCCESS &&
      value.type == REG_DWORD && value.data.size() >= 4 && value.data[0] == 0 && value.data[1] == 0 &&
      value.data[2] == 0 && value.data[3] == 0)
    return platform::Theme::kDark;
  return platform::Theme::kLight;
}

platform::Monitor describe_monitor(HMONITOR monitor) {
  MONITORINFOEXW info{};
  info.cbSize = sizeof info;
  platform::Monitor out;
  // A failed info query returns a default-constructed Monitor; its name, position and size stay at
  // their defaults.
  if (!GetMonitorInfoW(monitor, &info)) return out;
  out.name = narrow(info.szDevice);
  out.position = {info.rcMonitor.left, info.rcMonitor.top};
  out.size = size_of(info.rcMonitor);
  UINT dpi_x = 0, dpi_y = 0;
  // The scale is set only when the effective-DPI query succeeds with a nonzero horizontal DPI;
  // otherwise the Monitor keeps its default scale.
  if (SUCCEEDED(GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &dpi_x, &dpi_y)) && dpi_x)
    out.scale_factor = static_cast<double>(dpi_x) / USER_DEFAULT_SCREEN_DPI;
  return out;
}

std::unique_ptr<platform::OperableWindow> Win32WindowOperations::find(std::string_view label) {
  // With no lookup installed there is no frame to find, so this returns null.
  const HWND hwnd = find_frame_ ? find_frame_(label) : nullptr;
  // IsWindow filters a handle the lookup still reports after the window was destroyed.
  if (!hwnd || !IsWindow(hwnd)) return nullptr;
  return std::make_unique<Win32OperableWindow>(hwnd);
}

std::vector<platform::Monitor> Win32WindowOperations::available_monitors() {
  std::vector<platform::Monitor> all;
  EnumDisplayMonitors(nullptr, nullptr, &collect_monitor, reinterpret_cast<LPARAM>(&all));
  return all;
}

std::optional<platform::Monitor> Win32WindowOperations::primary_monitor() {
  // The primary monitor is the one containing the screen origin; when no monitor contains it,
  // there is no primary monitor to report.
  const HMONITOR m = MonitorFromPoint({0, 0}, MONITOR_DEFAULTTONULL);
  if (!m) return std::nullopt;
  return describe_monitor(m);
}

std::optional<platform::PixelPosition> Win32WindowOperations::cursor_position() {
  POINT p{};
  if (!GetCursorPos(&p)) return std::nullopt;
  return platform::PixelPosition{p.x, p.y};
}

}  // namespace zeyo::platform::windows
