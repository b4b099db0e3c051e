/*
 * Adapts GTK windows and WebKit views to the platform's window operations. find wraps a window
 * located by label in a small object that holds the bare pointer without a reference and reads
 * state from GTK on each call. Sizes are returned in physical pixels, found by multiplying GTK's
 * logical sizes by the widget's scale factor. Theme and zoom go through the GTK settings and the
 * injected view lookup.
 */
#include "platform/linux/window_operations.h"

#include "platform/linux/gobject_ptr.h"

namespace zeyo::linux_platform {
namespace {

// For example, a logical size of 800x600 at scale 2 gives 1600x1200.
platform::PixelSize physical(int width, int height, int scale) { return {width * scale, height * scale}; }

class GtkOperableWindow final : public platform::OperableWindow {
 public:
  explicit GtkOperableWindow(GtkWindow* window) : window_(window) {}

  std::string title() const override {
    const char* title = gtk_window_get_title(window_);
    return title ? title : "";
  }
  bool is_visible() const override { return gtk_widget_get_visible(widget()); }
  bool is_minimized() const override {
    GdkWindow* g = gtk_widget_get_window(widget());
    // Before the window is realized there is no GdkWindow, so it reports not minimized.
    return g && (gdk_window_get_state(g) & GDK_WINDOW_STATE_ICONIFIED);
  }
  bool is_maximized() const override { return gtk_window_is_maximized(window_); }
  bool is_focused() const override { return gtk_window_is_active(window_); }
  int scale_factor() const override { return gtk_widget_get_scale_factor(widget()); }
  platform::PixelSize inner_size() const override {
    // Measures the window's child, the web view, when there is one, so decorations are excluded;
    // an empty window falls back to its own allocation.
    GtkWidget* child = gtk_bin_get_child(GTK_BIN(window_));
    GtkAllocation a{};
    gtk_widget_get_allocation(child ? child : widget(), &a);
    return physical(a.width, a.height, scale_factor());
  }
  platform::PixelSize outer_size() const override {
    GdkRectangle r{};
    // Before the window is realized there is no GdkWindow and the size stays 0x0.
    if (GdkWindow* g = gtk_widget_get_window(widget())) gdk_window_get_frame_extents(g, &r);
    return physical(r.width, r.height, scale_factor());
  }
  void toggle_maximize() override {
    if (gtk_window_is_maximized(window_))
      gtk_window_unmaximize(window_);
    else
      gtk_window_maximize(window_);
  }

 private:
  GtkWidget* widget() const { return GTK_WIDGET(window_); }
  GtkWindow* window_;
};

}  // namespace

std::unique_ptr<platform::OperableWindow> GtkWindowOperations::find(std::string_view label) {
  GtkWindow* window = find_window_ ? find_window_(std::string(label)) : nullptr;
  if (!window) return nullptr;
  return std::make_unique<GtkOperableWindow>(window);
}

// GTK themes say "dark" either by the preference flag or by a "-dark" variant of their name.
bool system_prefers_dark() {
  GtkSettings* settings = gtk_settings_get_default();
  if (!settings) return false;
  gboolean prefer_dark = FALSE;
  gchar* raw_name = nullptr;
  g_object_get(settings, "gtk-application-prefer-dark-theme", &prefer_dark, "gtk-theme-name", &raw_name,
               nullptr);
  const GCharPtr name(raw_name);
  // Lowercased so that a theme named Foo-Dark or foo-dark matches the same suffix; no theme name
  // leaves lower null.
  const GCharPtr lower(name ? g_ascii_strdown(name.get(), -1) : nullptr);
  return prefer_dark || (lower && g_str_has_suffix(lower.get(), "-dark"));
}

platform::Theme GtkWindowOperations::theme() {
  return system_prefers_dark() ? platform::Theme::kDark : platform::Theme::kLight;
}

bool GtkWindowOperations::set_zoom(int view_id, double factor) {
  WebKitWebView* view = find_view_ ? find_view_(view_id) : nullptr;
  if (!view) return false;
  // The factor is passed directly as WebKit's zoom level, where 1.0 is normal size.
  webkit_web_view_set_zoom_level(view, factor);
  return true;
}

}  // namespace zeyo::linux_platform
