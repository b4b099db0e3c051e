// GTK 3 windows holding WebKitGTK views. One web context, one persistent website data manager (cookies,
// local storage, cache under the XDG data and cache directories) shared by every view, and the app
// scheme answered from the asset table.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/linux/drawing_mode.h"
#include "platform/linux/gobject_ptr.h"
#include "platform/linux/web_view_host.h"
#include "platform/window_system.h"

namespace zeyo::linux_platform {

class LinuxWindowSystem;

// A page of the app scheme as the app's assets answer it.
struct AppPage {
  std::string content_type;
  std::string body;
};
using ServeAppPage = std::function<Result<AppPage>(std::string_view path)>;

class LinuxWindow : public platform::Window {
 public:
  LinuxWindow(LinuxWindowSystem& system, const platform::WindowOptions& options);
  ~LinuxWindow() override;

  const std::string& label() const override { return label_; }
  Status unminimize() override;
  Status show() override;
  Status hide() override;
  Status focus() override;
  bool is_visible() const override;

  GtkWindow* gtk_window() const { return GTK_WINDOW(window_); }
  WebKitWebView* web_view() const { return view_; }
  const ViewContext& view_context() const { return context_; }

 private:
  friend class LinuxWindowSystem;
  LinuxWindowSystem& system_;
  std::string label_;
  GtkWidget* window_ = nullptr;  // owned by GTK as a toplevel; destroyed in the destructor
  WebKitWebView* view_ = nullptr;
  GObjectPtr<WebKitUserContentManager> content_;
  ViewContext context_;
};

class LinuxWindowSystem : public platform::WindowSystem {
 public:
  struct Options {
    ServeAppPage serve;                   // the app scheme's pages; none: every request fails
    std::string icon_png;                 // every window's icon; empty: the system's default
    std::string data_dir;                 // profile: local storage, cookies
    std::string cache_dir;                // HTTP cache
    bool automation = false;              // let WebKitWebDriver drive the main window's view
    std::string dri_folder = "/dev/dri";  // where a GPU would show up; decides how pages are drawn
  };

  // GTK and WebKit start with the first window.
  explicit LinuxWindowSystem(Options options);
  ~LinuxWindowSystem() override;

  Result<platform::Window*> create_window(const platform::WindowOptions& options) override;
  platform::Window* find_window(std::string_view label) override;
  int run() override;
  void quit(int exit_code) override;
  void post(std::function<void()> task) override;
  void set_close_request_handler(std::function<bool(platform::Window&)> handler) override {
    close_handler_ = std::move(handler);
  }

  // Extensions attach to every app view created after this call; they must outlive the window system.
  void add_view_extension(ViewExtension* extension) { extensions_.push_back(extension); }

  // Null until the first window exists.
  WebKitWebContext* web_context() const { return context_.get(); }
  // How every app view is drawn; chosen with the first window.
  DrawingMode& drawing() { return drawing_; }
  WebKitWebsiteDataManager* data_manager() const { return data_manager_.get(); }
  LinuxWindow* find(std::string_view label);

 private:
  friend class LinuxWindow;
  static void on_scheme_request(WebKitURISchemeRequest* request, gpointer self);
  static void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer self);
  static WebKitWebView* on_create_automation_view(WebKitAutomationSession*, gpointer self);
  static gboolean on_delete(GtkWidget* widget, GdkEvent*, gpointer self);
  static void on_view_close(WebKitWebView* view, gpointer self);
  void close_window(const std::string& label);
  // With none of ours left, ends the run unless another top-level window is still shown.
  void end_if_no_window_left();
  Status start();

  Options options_;
  GObjectPtr<WebKitWebsiteDataManager> data_manager_;
  GObjectPtr<WebKitWebContext> context_;
  GObjectPtr<WebKitSettings> settings_;
  DrawingMode drawing_;
  std::map<std::string, std::unique_ptr<LinuxWindow>, std::less<>> windows_;
  std::vector<ViewExtension*> extensions_;
  std::vector<GtkWidget*> watched_;  // other windows whose closing ends the run
  std::function<bool(platform::Window&)> close_handler_;
  struct LoopUnref {
    void operator()(GMainLoop* loop) const { g_main_loop_unref(loop); }
  };
  std::unique_ptr<GMainLoop, LoopUnref> loop_;
  int exit_code_ = 0;
  bool quit_requested_ = false;
};

}  // namespace zeyo::linux_platform
