// The page's window operations on Win32 frames: what user32 says about the window, its monitor and the
// pointer, in physical pixels.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "platform/window_operations.h"

namespace zeyo::platform::windows {

using FindFrame = std::function<HWND(std::string_view label)>;

// Apps follow "AppsUseLightTheme" under the user's Personalize key; missing means light.
platform::Theme system_theme();

// One monitor as the page reads it; the scale comes from the monitor's DPI.
platform::Monitor describe_monitor(HMONITOR monitor);

class Win32WindowOperations final : public platform::WindowOperations {
 public:
  explicit Win32WindowOperations(FindFrame find_frame) : find_frame_(std::move(find_frame)) {}

  std::unique_ptr<platform::OperableWindow> find(std::string_view label) override;
  platform::Theme theme() override { return system_theme(); }
  // No web view exists in this build to zoom.
  bool set_zoom(int, double) override { return false; }
  std::vector<platform::Monitor> available_monitors() override;
  std::optional<platform::Monitor> primary_monitor() override;
  std::optional<platform::PixelPosition> cursor_position() override;

 private:
  FindFrame find_frame_;
};

}  // namespace zeyo::platform::windows
