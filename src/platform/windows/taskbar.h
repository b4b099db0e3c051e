// The taskbar on Windows: FlashWindowEx for attention, and the main window's button overlay for the
// badge and for the page's own picture. The overlay goes through a small sink so that its rules can be
// tested where the taskbar's COM object does nothing.
#pragma once

#include <windows.h>
// shobjidl.h needs windows.h first.
#include <shobjidl.h>
#include <wrl/client.h>

#include <functional>
#include <string>

#include "platform/taskbar.h"
#include "platform/windows/icons.h"
#include "platform/windows/window_operations.h"

namespace zeyo::platform::windows {

// Informational: the taskbar button flashes four times at the system's rate. Critical: caption and button
// until the window comes to the front. None: the flashing stops.
FLASHWINFO flash_parameters(HWND hwnd, std::optional<platform::AttentionLevel> level);

class OverlaySink {
 public:
  virtual ~OverlaySink() = default;
  // A null icon takes the overlay away. `description` is what screen readers say.
  virtual HRESULT set_overlay(HWND window, HICON icon, const std::wstring& description) = 0;
};

// ITaskbarList3 of the shell, made when first needed on the UI thread.
class TaskbarListOverlay final : public OverlaySink {
 public:
  HRESULT set_overlay(HWND window, HICON icon, const std::wstring& description) override;

 private:
  Microsoft::WRL::ComPtr<ITaskbarList3> list_;
};

class WindowsTaskbar final : public platform::Taskbar {
 public:
  using Flash = std::function<BOOL(FLASHWINFO*)>;
  WindowsTaskbar(FindFrame find_frame, OverlaySink& overlay, Flash flash = &FlashWindowEx)
      : find_frame_(std::move(find_frame)), overlay_(overlay), flash_(std::move(flash)) {}

  // The count as a badge over the main window's button; 0 or none takes it away.
  std::optional<platform::ServiceError> set_badge_count(std::optional<std::int64_t> count) override;
  void request_attention(std::string_view window_label,
                         std::optional<platform::AttentionLevel> level) override;
  std::optional<platform::ServiceError> set_overlay_icon(
      std::string_view window_label, std::optional<std::vector<unsigned char>> png) override;

 private:
  std::optional<platform::ServiceError> put(HWND window, UniqueIcon icon, const std::wstring& description);

  FindFrame find_frame_;
  OverlaySink& overlay_;
  Flash flash_;
  UniqueIcon shown_;  // kept until replaced: the taskbar may draw from it later
};

}  // namespace zeyo::platform::windows
