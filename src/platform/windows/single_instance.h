// One running copy per user session: a named mutex, and a hidden window of the first copy that takes
// the hand-over payload of later copies as WM_COPYDATA.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <string_view>

#include "lib/handover.h"
#include "platform/single_instance.h"

namespace zeyo::platform::windows {

inline constexpr ULONG_PTR kHandoverTag = 1543;
inline constexpr UINT kSendTimeoutMs = 10000;

// This process's current directory and argument list (program path first), as a second copy sends them.
Handover current_process_handover();

class SingleInstanceWindow final : public zeyo::platform::SingleInstance {
 public:
  // Names are built from `app_id`: mutex <id>-sim, window class <id>-sic, window title <id>-siw.
  explicit SingleInstanceWindow(std::string_view app_id);
  ~SingleInstanceWindow() override;
  SingleInstanceWindow(const SingleInstanceWindow&) = delete;
  SingleInstanceWindow& operator=(const SingleInstanceWindow&) = delete;

  Result<Role> claim(Receiver receiver) override;
  bool hand_over(const std::string& payload) override;

  HWND window() const { return window_; }

 private:
  static LRESULT CALLBACK window_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);

  std::wstring mutex_name_, class_name_, window_title_;
  HANDLE mutex_ = nullptr;
  ATOM window_class_ = 0;
  HWND window_ = nullptr;
  Receiver receiver_;
};

}  // namespace zeyo::platform::windows
