// What a page may read about, or do to, the window it lives in. The command bridge finds the sender's
// window by its label; every call happens on the UI thread.
//   Windows: Win32 windows (platform/windows/window_operations.h).
//   Linux: GTK 3 windows (platform/linux/window_operations.h).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zeyo::platform {

// Physical pixels, as the page's devicePixelRatio would give them.
struct PixelSize {
  int width = 0, height = 0;
  bool operator==(const PixelSize&) const = default;
};

// Physical pixels on the virtual desktop (a monitor left of the primary one has negative x).
struct PixelPosition {
  int x = 0, y = 0;
  bool operator==(const PixelPosition&) const = default;
};

struct Monitor {
  std::string name;
  PixelPosition position;
  PixelSize size;
  double scale_factor = 1;
  bool operator==(const Monitor&) const = default;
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

  // Systems that place windows themselves (Wayland) cannot say where a window is: none.
  virtual std::optional<PixelPosition> inner_position() const { return std::nullopt; }
  virtual std::optional<PixelPosition> outer_position() const { return std::nullopt; }
  virtual std::optional<Monitor> current_monitor() const { return std::nullopt; }
  // Windows scales by 125 % or 150 % too; the whole-number factor above rounds those away.
  virtual double fractional_scale_factor() const { return scale_factor(); }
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

  // The desktop's monitors and the pointer; empty or none where the system does not tell.
  virtual std::vector<Monitor> available_monitors() { return {}; }
  virtual std::optional<Monitor> primary_monitor() { return std::nullopt; }
  virtual std::optional<PixelPosition> cursor_position() { return std::nullopt; }

  // A page is about to show a video. Systems whose pages always draw with compositing layers have nothing
  // to prepare; Linux without a GPU turns them on (platform/linux/drawing_mode.h).
  virtual void prepare_video_drawing() {}
};

}  // namespace zeyo::platform
