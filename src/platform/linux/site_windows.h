// The shell's windows for the video sites: the VK login window and the media picker (a bar page of the
// app above the site itself). Site views show remote pages and get no bridge; only the bar has one.
// Everything here runs on the GTK thread: cookie reads and deletions use WebKit's asynchronous calls.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "lib/bridge/dispatcher.h"
#include "media_picker/picker_rules.h"
#include "platform/linux/gobject_ptr.h"
#include "platform/linux/shell_bridge.h"
#include "platform/linux/window_system.h"
#include "vk_session/sites.h"
#include "vk_session/vk_cookies.h"

namespace zeyo::linux_platform {

class SiteWindows {
 public:
  struct Options {
    LinuxWindowSystem* windows = nullptr;
    ShellBridge* bridge = nullptr;
    std::string app_origin;  // the bar page's origin
    vk::SiteOrigins sites;
  };

  explicit SiteWindows(Options options);
  ~SiteWindows();
  SiteWindows(const SiteWindows&) = delete;
  SiteWindows& operator=(const SiteWindows&) = delete;

  // Puts vk_session_status, vk_sign_out, vk_open_login and media_picker_* into the bridge's table.
  void add_commands(zeyo::bridge::Dispatcher& d);

  // For tests: the windows' GTK objects, null when closed.
  GtkWindow* login_window() const;
  GtkWindow* picker_window() const;
  WebKitWebView* picker_view(std::string_view label) const;

 private:
  struct Login {
    GtkWidget* window = nullptr;
    WebKitWebView* view = nullptr;
    GObjectPtr<WebKitUserContentManager> content;
    unsigned serial = 0;
  };
  struct Picker {
    GtkWidget* window = nullptr;
    GtkWidget* fixed = nullptr;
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

  void session_status(zeyo::bridge::Reply reply);
  void sign_out(zeyo::bridge::Reply reply);
  void open_login(zeyo::bridge::Reply reply);
  void check_login(unsigned serial);
  void finish_login(unsigned serial);
  void close_login();

  void open_picker(const std::string& site, zeyo::bridge::Reply reply);
  void picker_back(zeyo::bridge::Reply reply);
  void picker_choose(const std::string& url, const std::string& title, zeyo::bridge::Reply reply);
  void close_picker();
  void layout_picker();
  void report_page();
  bool poll_address();
  static gboolean on_site_policy(WebKitWebView*, WebKitPolicyDecision*, WebKitPolicyDecisionType, gpointer);

  WebKitWebView* new_site_view(WebKitUserContentManager* content);
  void apply_dev_proxy();
  void emit_session(bool signed_in);

  Options options_;
  std::unique_ptr<Login> login_;
  std::unique_ptr<Picker> picker_;
  unsigned login_serial_ = 0;
  bool proxy_applied_ = false;
};

// Every cookie of a view's profile, as the cookie manager gave them.
struct CookieJar {
  GList* cookies = nullptr;  // of SoupCookie*
  ~CookieJar();
  std::vector<vk::Cookie> plain() const;
};
using CookiesRead = std::function<void(std::shared_ptr<CookieJar> jar, std::string error)>;
// `jar` is null when the read failed; `error` then says why.
void read_cookies(WebKitWebView* view, CookiesRead done);
// Deletes the cookies one by one; failures are logged, the rest go on; `done` runs after the last.
void delete_cookies(WebKitCookieManager* manager, std::shared_ptr<CookieJar> jar,
                    std::vector<SoupCookie*> doomed, std::function<void()> done);
WebKitCookieManager* cookie_manager_of(WebKitWebView* view);

}  // namespace zeyo::linux_platform
