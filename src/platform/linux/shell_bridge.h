// The command bridge on WebKitGTK: injects the page scripts into app views, receives their requests, and
// routes page events between views. The commands themselves are the portable tables (lib/bridge/), answered
// here over the Linux implementations of the platform interfaces; features add theirs to dispatcher().
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lib/bridge/dispatcher.h"
#include "lib/bridge/events.h"
#include "platform/autostart.h"
#include "platform/linux/notifier.h"
#include "platform/linux/opener.h"
#include "platform/linux/relauncher.h"
#include "platform/linux/secret_store.h"
#include "platform/linux/taskbar.h"
#include "platform/linux/web_view_host.h"
#include "platform/linux/window_operations.h"

namespace zeyo::linux_platform {

class ShellBridge : public ViewExtension {
 public:
  struct Options {
    std::string app_origin;      // pages of this origin get the bridge; e.g. "zeyo-app://localhost"
    std::string service_origin;  // handed to the page
    std::string app_name;
    std::string app_version;
    std::string executable;                // for start with the system and restart
    std::vector<std::string> launch_args;  // this process's own, program first
    std::atomic<bool>* close_to_tray = nullptr;
    std::shared_ptr<zeyo::secure::Backend> secrets;  // default: the Secret Service
    platform::Autostart* autostart = nullptr;        // none: the operations answer an error
    std::function<std::optional<std::vector<std::string>>()> deep_link_current;
    FindGtkWindow find_window;
    DrawingMode* drawing = nullptr;  // switched to layers before a video; none: nothing to switch
    std::function<void()> quit;      // ends the event loop; restart spawns the new copy first
    std::string notification_icon;   // PNG path shown with system notifications; may be empty
  };

  explicit ShellBridge(Options options);
  ~ShellBridge() override;

  void attach(const ViewContext& context) override;
  void detach(const ViewContext& context) override;

  // Shell → pages; target is a window or view label, none for all. Only views that listen receive it.
  int emit(const std::string& event, const zeyo::bridge::Json& payload,
           const std::optional<std::string>& target = std::nullopt);

  zeyo::bridge::Dispatcher& dispatcher() { return dispatcher_; }

 private:
  struct View {
    ViewContext context;
    int id = 0;
  };
  View* view_by_id(int id);
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision*, WebKitPolicyDecisionType, gpointer);
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent, gpointer);
  static void on_view_gone(gpointer self, GObject* gone);
  static gboolean on_permission_request(WebKitWebView*, WebKitPermissionRequest*, gpointer);

  Options options_;
  zeyo::bridge::Dispatcher dispatcher_;
  zeyo::bridge::EventRouter router_;
  std::unique_ptr<SecureWorker> secure_;
  std::map<WebKitWebView*, std::unique_ptr<View>> views_;
  // What the built-in operations work on.
  GtkWindowOperations windows_;
  LauncherTaskbar taskbar_;
  DesktopNotifier notifier_;
  DesktopOpener opener_;
  WaiterRelauncher relauncher_;
};

}  // namespace zeyo::linux_platform
