// Windows with a web view, and the run loop. Linux: GTK 3 + WebKitGTK (platform/linux/window_system.h).
// All calls happen on the UI thread unless noted.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "lib/result.h"

namespace zeyo::platform {

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
};

struct WindowOptions {
  std::string label;  // "main", "vk-login", "media-picker", ...
  std::string title;
  std::string url;  // first page, e.g. "zeyo-app://localhost/index.html"
  int width = 1280, height = 800;
  int min_width = 0, min_height = 0;  // 0: no minimum
  Rgb background;                     // painted by window and view before the page draws
  bool visible = true;
};

class Window {
 public:
  virtual ~Window() = default;
  virtual const std::string& label() const = 0;

  virtual Status unminimize() = 0;
  virtual Status show() = 0;
  virtual Status hide() = 0;
  virtual Status focus() = 0;
  virtual bool is_visible() const = 0;
};

class WindowSystem {
 public:
  virtual ~WindowSystem() = default;

  // The window stays owned by the window system until it is closed or the process ends.
  virtual Result<Window*> create_window(const WindowOptions& options) = 0;
  virtual Window* find_window(std::string_view label) = 0;

  // Runs the event loop until quit(); returns the exit code given to quit().
  virtual int run() = 0;
  virtual void quit(int exit_code) = 0;

  // Runs `task` on the UI thread; callable from any thread.
  virtual void post(std::function<void()> task) = 0;

  // Asked when the user closes a window: return false to keep it (e.g. hide to the tray instead). Without
  // a handler windows close; when the last one has closed the run loop ends with code 0.
  virtual void set_close_request_handler(std::function<bool(Window&)> handler) = 0;
};

}  // namespace zeyo::platform
