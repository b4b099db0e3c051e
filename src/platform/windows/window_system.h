// Top-level Win32 windows with the main window's attributes, each holding what the web view host puts in
// it, and the message loop. Everything runs on the thread that made the object, except post().
#pragma once

#include <windows.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/window_system.h"
#include "platform/windows/web_view_host.h"

namespace zeyo::platform::windows {

inline constexpr wchar_t kFrameClass[] = L"ru.tarnwell.zeyo-window";

// The executable's icon (resource 32512) at the size asked, else the system's generic application icon.
HICON application_icon(int size);

// Outer size of a frame whose client area is `logical` pixels at `dpi`.
SIZE frame_size_for(SIZE logical, UINT dpi, DWORD style, DWORD ex_style);

class Win32WindowSystem final : public platform::WindowSystem {
 public:
  explicit Win32WindowSystem(WebViewHost& host);
  ~Win32WindowSystem() override;
  Win32WindowSystem(const Win32WindowSystem&) = delete;
  Win32WindowSystem& operator=(const Win32WindowSystem&) = delete;

  Result<platform::Window*> create_window(const WindowOptions& options) override;
  platform::Window* find_window(std::string_view label) override;
  int run() override;
  void quit(int exit_code) override;
  void post(std::function<void()> task) override;
  void set_close_request_handler(std::function<bool(platform::Window&)> handler) override;

  // The frame of the window with this label, or null.
  HWND find_frame(std::string_view label) const;
  // Why the last created window has no view (empty when it has one).
  const std::string& last_view_error() const { return last_view_error_; }

 private:
  class Frame;
  static LRESULT CALLBACK frame_proc(HWND, UINT, WPARAM, LPARAM);
  static LRESULT CALLBACK tasks_proc(HWND, UINT, WPARAM, LPARAM);
  void run_tasks();
  void forget(HWND hwnd);

  WebViewHost& host_;
  HWND tasks_window_ = nullptr;  // message-only: receives post()'s wake-ups
  std::map<std::string, std::unique_ptr<Frame>, std::less<>> frames_;
  std::function<bool(platform::Window&)> close_handler_;
  std::mutex tasks_mutex_;
  std::deque<std::function<void()>> tasks_;
  std::string last_view_error_;
};

}  // namespace zeyo::platform::windows
