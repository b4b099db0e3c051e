// The page's window operations on GTK 3 windows and WebKitGTK views.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <string>

#include "platform/linux/drawing_mode.h"
#include "platform/window_operations.h"

namespace zeyo::linux_platform {

// The desktop's light or dark preference as GTK reports it (what the web view's colour scheme follows too).
bool system_prefers_dark();

// Finds windows and bridged views by what the bridge knows of them.
using FindGtkWindow = std::function<GtkWindow*(const std::string& label)>;
using FindWebView = std::function<WebKitWebView*(int view_id)>;

class GtkWindowOperations final : public platform::WindowOperations {
 public:
  // `drawing`: how the app views are drawn; none when they always have layers.
  GtkWindowOperations(FindGtkWindow find_window, FindWebView find_view, DrawingMode* drawing = nullptr)
      : find_window_(std::move(find_window)), find_view_(std::move(find_view)), drawing_(drawing) {}

  std::unique_ptr<platform::OperableWindow> find(std::string_view label) override;
  platform::Theme theme() override;
  bool set_zoom(int view_id, double factor) override;
  void prepare_video_drawing() override {
    if (drawing_) drawing_->draw_for_video();
  }

 private:
  FindGtkWindow find_window_;
  FindWebView find_view_;
  DrawingMode* drawing_;
};

}  // namespace zeyo::linux_platform
