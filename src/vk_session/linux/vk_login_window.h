// The VK session on Linux: the shared profile's cookies read and deleted with WebKit's asynchronous calls,
// and the VK login window, which closes itself once VK Video has picked up the sign-in.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/linux/gobject_ptr.h"
#include "platform/linux/shell_bridge.h"
#include "platform/linux/window_system.h"
#include "vk_session/commands.h"
#include "vk_session/sites.h"
#include "vk_session/vk_cookies.h"

namespace zeyo::linux_platform {

class VkLoginWindow final : public vk::SessionWindows {
 public:
  struct Options {
    LinuxWindowSystem* windows = nullptr;
    ShellBridge* bridge = nullptr;  // announces the session's changes
    vk::SiteOrigins sites;
  };

  explicit VkLoginWindow(Options options) : options_(std::move(options)) {}
  ~VkLoginWindow() override { close(); }
  VkLoginWindow(const VkLoginWindow&) = delete;
  VkLoginWindow& operator=(const VkLoginWindow&) = delete;

  void status(std::function<void(bool)> done) override;
  void sign_out(std::function<void(std::optional<vk::SiteError>)> done) override;
  std::optional<vk::SiteError> open_login() override;

  // For tests: the window's GTK object, null when closed.
  GtkWindow* window() const { return login_ ? GTK_WINDOW(login_->window) : nullptr; }

 private:
  struct Login {
    GtkWidget* window = nullptr;  // a toplevel, owned by GTK until destroyed
    WebKitWebView* view = nullptr;
    GObjectPtr<WebKitUserContentManager> content;
    unsigned serial = 0;
  };

  void check_login(unsigned serial);
  void finish_login(unsigned serial);
  void close();
  void emit_session(bool signed_in);

  Options options_;
  std::unique_ptr<Login> login_;
  unsigned login_serial_ = 0;
};

// Every cookie of a view's profile, as the cookie manager gave them.
class CookieJar {
 public:
  explicit CookieJar(GList* cookies = nullptr) : cookies_(cookies) {}
  ~CookieJar();
  CookieJar(const CookieJar&) = delete;
  CookieJar& operator=(const CookieJar&) = delete;

  std::vector<vk::Cookie> plain() const;
  // The cookies `keep` says yes to; they live as long as the jar.
  std::vector<SoupCookie*> select(const std::function<bool(const vk::Cookie&)>& keep) const;

 private:
  GList* cookies_;  // of SoupCookie*
};
using CookiesRead = std::function<void(std::shared_ptr<CookieJar> jar, vk::SiteError failure)>;
// `jar` is null when the read failed; `failure` then says why.
void read_cookies(WebKitWebView* view, CookiesRead done);
// Deletes the cookies one by one; failures are logged, the rest go on; `done` runs after the last.
void delete_cookies(WebKitCookieManager* manager, std::shared_ptr<CookieJar> jar,
                    std::vector<SoupCookie*> doomed, std::function<void()> done);

}  // namespace zeyo::linux_platform
