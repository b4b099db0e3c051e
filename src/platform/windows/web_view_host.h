// Where a window's web view comes from on Windows. The host that would embed the system's web view is not
// part of this build (its SDK and runtime are not available here); the one that exists says so.
#pragma once

#include <windows.h>

#include <string_view>

#include "lib/result.h"
#include "platform/window_system.h"

namespace zeyo::platform::windows {

class WebViewHost {
 public:
  virtual ~WebViewHost() = default;
  // Fills `frame`'s client area with a view showing options.url. An error tells why there is none.
  virtual Status attach(HWND frame, const WindowOptions& options) = 0;
  // The view follows its frame's size.
  virtual void resize(HWND frame) = 0;
  virtual void detach(HWND frame) = 0;
};

inline constexpr std::string_view kNoWebView = "no web view is available in this build";

class NoWebViewHost final : public WebViewHost {
 public:
  Status attach(HWND, const WindowOptions&) override { return error(std::string(kNoWebView)); }
  void resize(HWND) override {}
  void detach(HWND) override {}
};

}  // namespace zeyo::platform::windows
