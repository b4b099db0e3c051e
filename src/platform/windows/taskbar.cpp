/*
 * Drives the taskbar for the program's windows. Each call first looks a window up by label through
 * find_frame_, then either flashes it through flash_ or sets its button overlay through the
 * OverlaySink. The badge and picture calls share put, so a failed overlay leaves the previous icon
 * in shown_ and reports the HRESULT's text.
 */
#include "platform/windows/taskbar.h"

#include "lib/identity.h"

namespace zeyo::platform::windows {
namespace {

platform::ServiceError failed(std::string message) {
  return {platform::ServiceError::Kind::kFailed, std::move(message)};
}

}  // namespace

FLASHWINFO flash_parameters(HWND hwnd, std::optional<platform::AttentionLevel> level) {
  FLASHWINFO info{};
  info.cbSize = sizeof info;
  info.hwnd = hwnd;
  info.dwTimeout = 0;  // the system's cursor blink rate
  if (!level) {
    info.dwFlags = FLASHW_STOP;
  } else if (*level == platform::AttentionLevel::kInformational) {
    info.dwFlags = FLASHW_TRAY;
    info.uCount = 4;
  } else {
    info.dwFlags = FLASHW_ALL | FLASHW_TIMERNOFG;
  }
  return info;
}

HRESULT TaskbarListOverlay::set_overlay(HWND window, HICON icon, const std::wstring& description) {
  // The shell list is made once, and list_ is stored only after HrInit succeeds, so a failed
  // creation or init is tried again on the next call.
  if (!list_) {
    Microsoft::WRL::ComPtr<ITaskbarList3> list;
    HRESULT hr = CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&list));
    if (FAILED(hr)) return hr;
    if (FAILED(hr = list->HrInit())) return hr;
    list_ = std::move(list);
  }
  return list_->SetOverlayIcon(window, icon, description.c_str());
}

std::optional<platform::ServiceError> WindowsTaskbar::put(HWND window, UniqueIcon icon,
                                                          const std::wstring& description) {
  const HRESULT hr = overlay_.set_overlay(window, icon.get(), description);
  if (FAILED(hr)) return failed(hresult_text(hr));
  // Replacing shown_ only after success keeps the previous icon alive while the taskbar may still
  // draw it; clearing with a null icon empties it.
  shown_ = std::move(icon);
  return std::nullopt;
}

std::optional<platform::ServiceError> WindowsTaskbar::set_badge_count(std::optional<std::int64_t> count) {
  const HWND main = find_frame_ ? find_frame_(identity::kMainWindowLabel) : nullptr;
  if (!main) return failed("the main window is not open");
  if (!count || *count == 0) return put(main, nullptr, L"");
  // When the small-icon metric is not positive, the badge is drawn 16 pixels wide.
  auto icon = badge_icon(*count, GetSystemMetrics(SM_CXSMICON) > 0 ? GetSystemMetrics(SM_CXSMICON) : 16);
  if (!icon) return failed(icon.error());
  return put(main, std::move(*icon), badge_text(*count));
}

std::optional<platform::ServiceError> WindowsTaskbar::set_overlay_icon(
    std::string_view window_label, std::optional<std::vector<unsigned char>> png) {
  const HWND window = find_frame_ ? find_frame_(window_label) : nullptr;
  if (!window) return failed("the window is not open");
  if (!png) return put(window, nullptr, L"");
  auto icon = icon_from_png(*png);
  if (!icon) return failed(icon.error());
  return put(window, std::move(*icon), L"");
}

void WindowsTaskbar::request_attention(std::string_view window_label,
                                       std::optional<platform::AttentionLevel> level) {
  const HWND window = find_frame_ ? find_frame_(window_label) : nullptr;
  if (!window) return;
  FLASHWINFO info = flash_parameters(window, level);
  flash_(&info);
}

}  // namespace zeyo::platform::windows
