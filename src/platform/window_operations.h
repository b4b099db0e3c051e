// What a page may read about, or do to, the window it lives in. The command bridge finds the sender's
// window by its label; every call happens on the UI thread.
//   Linux: GTK 3 windows (platform/linux/window_operations.h).
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace zeyo::platform {

// Physical pixels, as the page's devicePixelRatio would give them.
struct PixelSize {
  int width = 0, height = 0;
  bool operator==(const PixelSize&) const = default;
};

enum class Theme { kLight, kDark };

class OperableWindow {
 public:
  virtual ~OperableWindow() = default;
  virtual std::string title() const = 0;
  virtual bool is_visible() const = 0;
  virtual bool is_minimized() const = 0;
  virtual bool is_maximized() const = 0;
  virtual bool is_focused() const = 0;
  virtual int scale_factor() const = 0;
  virtual PixelSize inner_size() const = 0;  // the page's area
  virtual PixelSize outer_size() const = 0;  // with the frame
  virtual void toggle_maximize() = 0;
};

class WindowOperations {
 public:
  virtual ~WindowOperations() = default;
  // The open window with this label, or null. Use it at once: the window may close on the next loop turn.
  virtual std::unique_ptr<OperableWindow> find(std::string_view label) = 0;
  // The desktop's light or dark look, which the windows follow.
  virtual Theme theme() = 0;
  // Zooms one bridged web view (the bridge's view id); false when that view is gone.
  virtual bool set_zoom(int view_id, double factor) = 0;
};

}  // namespace zeyo::platform
