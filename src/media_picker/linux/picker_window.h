// The media picker on Linux: one GTK window with the app's bar page (with the bridge, events only) above the
// video site's own view, a poller that tells the bar which page the site shows, and the rule that keeps the
// site view on the video sites.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <string>

#include "media_picker/commands.h"
#include "platform/linux/gobject_ptr.h"
#include "platform/linux/shell_bridge.h"
#include "platform/linux/window_system.h"
#include "vk_session/sites.h"

namespace zeyo::linux_platform {

class LinuxPickerWindow final : public picker::PickerWindow {
 public:
  struct Options {
    LinuxWindowSystem* windows = nullptr;
    ShellBridge* bridge = nullptr;
    std::string app_origin;  // the bar page's origin
    vk::SiteOrigins sites;
  };

  explicit LinuxPickerWindow(Options options) : options_(std::move(options)) {}
  ~LinuxPickerWindow() override { close(); }
  LinuxPickerWindow(const LinuxPickerWindow&) = delete;
  LinuxPickerWindow& operator=(const LinuxPickerWindow&) = delete;

  std::optional<vk::SiteError> open(picker::Site site) override;
  std::optional<vk::SiteError> back() override;
  std::optional<vk::SiteError> choose(const std::string& url, const std::string& title) override;
  void close() override;

  // For tests: the window's GTK objects, null when closed.
  GtkWindow* window() const { return picker_ ? GTK_WINDOW(picker_->window) : nullptr; }
  WebKitWebView* view(std::string_view label) const;

 private:
  struct Picker {
    GtkWidget* window = nullptr;  // a toplevel, owned by GTK until destroyed
    GtkWidget* layout = nullptr;  // places the views without making their sizes the window's minimum
    WebKitWebView* bar = nullptr;
    WebKitWebView* site = nullptr;
    GObjectPtr<WebKitUserContentManager> bar_content, site_content;
    ViewContext bar_context;
    guint poller = 0;
    std::string last_seen;  // the poller's last address
    // What the bar is told; only the GTK thread touches it.
    std::string url, title;
    bool unheard = false;  // the last report reached no listener
  };

  void layout();
  void report_page();
  bool poll_address();
  static gboolean on_site_policy(WebKitWebView*, WebKitPolicyDecision*, WebKitPolicyDecisionType, gpointer);

  Options options_;
  std::unique_ptr<Picker> picker_;
};

}  // namespace zeyo::linux_platform
