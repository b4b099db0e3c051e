// VK session status and sign-out, and the VK login window that closes itself once VK Video has the sign-in.
#include <iostream>

#include "platform/linux/site_windows.h"

namespace zeyo::linux_platform {

using zeyo::bridge::Json;
using zeyo::bridge::Result;

namespace {

constexpr const char* kLoginLabel = "vk-login";
constexpr const char* kLoginTitle = "Вход в VK";
constexpr int kLoginWidth = 900, kLoginHeight = 720;

void log(const std::string& text) { std::cerr << "zeyo-desktop: " << text << "\n"; }

}  // namespace

// Returns null when there is no view or the view has no data manager; callers treat null as
// nothing to read or delete.
WebKitCookieManager* cookie_manager_of(WebKitWebView* view) {
  WebKitWebsiteDataManager* data = view ? webkit_web_view_get_website_data_manager(view) : nullptr;
  return data ? webkit_website_data_manager_get_cookie_manager(data) : nullptr;
}

// The jar owns the list and every cookie in it, so a SoupCookie pointer taken from it is valid
// only while the jar lives.
CookieJar::~CookieJar() { g_list_free_full(cookies, reinterpret_cast<GDestroyNotify>(soup_cookie_free)); }

std::vector<vk::Cookie> CookieJar::plain() const {
  std::vector<vk::Cookie> out;
  for (GList* l = cookies; l; l = l->next) {
    auto* c = static_cast<SoupCookie*>(l->data);
    const char* domain = soup_cookie_get_domain(c);
    const char* path = soup_cookie_get_path(c);
    // A missing domain becomes empty and a missing path becomes /, so the VK matching helpers
    // never get null.
    out.push_back({soup_cookie_get_name(c), domain ? domain : "", path ? path : "/"});
  }
  return out;
}

void read_cookies(WebKitWebView* view, CookiesRead done) {
  WebKitCookieManager* manager = cookie_manager_of(view);
  // Without a manager the callback runs at once, synchronously, with no jar and an error text.
  if (!manager) return done(nullptr, "нет окна");
  // The callback is boxed so it survives until the async answer; the completion handler takes it
  // back into a unique_ptr, which frees it on both the error and the success path.
  auto* boxed = new CookiesRead(std::move(done));
  webkit_cookie_manager_get_all_cookies(
      manager, nullptr,
      [](GObject* source, GAsyncResult* res, gpointer data) {
        std::unique_ptr<CookiesRead> cb(static_cast<CookiesRead*>(data));
        GError* err = nullptr;
        GList* list = webkit_cookie_manager_get_all_cookies_finish(WEBKIT_COOKIE_MANAGER(source), res, &err);
        if (err) {
          std::string text = err->message;
          g_error_free(err);
          return (*cb)(nullptr, text);
        }
        auto jar = std::make_shared<CookieJar>();
        // On success the jar takes the list, so the cookies are freed when the last holder of the
        // jar lets go.
        jar->cookies = list;
        (*cb)(jar, {});
      },
      boxed);
}

void delete_cookies(WebKitCookieManager* manager, std::shared_ptr<CookieJar> jar,
                    std::vector<SoupCookie*> doomed, std::function<void()> done) {
  // With no manager or nothing to delete, done runs at once instead of waiting for answers.
  if (!manager || doomed.empty()) return done();
  struct Pending {
    std::shared_ptr<CookieJar> jar;  // keeps the cookies alive until every deletion has answered
    size_t left;
    std::function<void()> done;
  };
  // left counts outstanding deletions: three cookies give left 3, and done runs after the third
  // answer whether each deletion succeeded or not.
  auto* pending = new Pending{std::move(jar), doomed.size(), std::move(done)};
  for (SoupCookie* cookie : doomed) {
    webkit_cookie_manager_delete_cookie(
        manager, cookie, nullptr,
        [](GObject* source, GAsyncResult* res, gpointer data) {
          auto* p = static_cast<Pending*>(data);
          GError* err = nullptr;
          if (!webkit_cookie_manager_delete_cookie_finish(WEBKIT_COOKIE_MANAGER(source), res, &err)) {
            // A failed deletion is only logged; done still runs and the caller is not told.
            log(std::string("could not delete a cookie: ") + (err ? err->message : "unknown error"));
            if (err) g_error_free(err);
          }
          if (--p->left == 0) {
            p->done();
            delete p;
          }
        },
        pending);
  }
}

SiteWindows::SiteWindows(Options options) : options_(std::move(options)) {}

// Both windows are closed while the members and options they use still exist.
SiteWindows::~SiteWindows() {
  close_picker();
  close_login();
}

GtkWindow* SiteWindows::login_window() const { return login_ ? GTK_WINDOW(login_->window) : nullptr; }

void SiteWindows::apply_dev_proxy() {
  // Applied once, and only when a dev proxy is configured and the shared data manager exists;
  // later views reuse the setting.
  if (proxy_applied_ || options_.sites.dev_proxy.empty()) return;
  WebKitWebsiteDataManager* data = options_.windows->data_manager();
  if (!data) return;
  // Loopback hosts bypass the proxy.
  const gchar* direct[] = {"localhost", "127.0.0.1", "::1", nullptr};
  WebKitNetworkProxySettings* proxy =
      webkit_network_proxy_settings_new(options_.sites.dev_proxy.c_str(), direct);
  webkit_website_data_manager_set_network_proxy_settings(data, WEBKIT_NETWORK_PROXY_MODE_CUSTOM, proxy);
  webkit_network_proxy_settings_free(proxy);
  proxy_applied_ = true;
}

// A view of the shared profile with its own empty content manager: no scripts, no message handler.
WebKitWebView* SiteWindows::new_site_view(WebKitUserContentManager* content) {
  // Each new site view runs the proxy check, so the proxy is in place before the view's first
  // load.
  apply_dev_proxy();
  return WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", options_.windows->web_context(),
                                      "user-content-manager", content, nullptr));
}

void SiteWindows::emit_session(bool signed_in) {
  options_.bridge->emit("vk-session-changed", Json(signed_in));
}

void SiteWindows::session_status(zeyo::bridge::Reply reply) {
  // Prefers the login window's view and falls back to the main window's view; with neither, the
  // answer is false.
  WebKitWebView* view = login_ ? login_->view : nullptr;
  if (!view) {
    auto* main = options_.windows->find("main");
    view = main ? main->web_view() : nullptr;
  }
  if (!view) return reply(Result::of(false));
  read_cookies(view, [reply](std::shared_ptr<CookieJar> jar, std::string) {
    // A read error yields a null jar, which reports not signed in.
    reply(Result::of(jar && vk::is_signed_in_to_vk(jar->plain(), vk::kVkAllDomains)));
  });
}

// Deletes every cookie on any VK domain, then emits signed-out and replies, even if some deletions
// failed.
void SiteWindows::sign_out(zeyo::bridge::Reply reply) {
  auto* main = options_.windows->find("main");
  if (!main) return reply(Result::fail("нет окна"));
  // The manager is taken before the async read and captured by value alongside the reply.
  WebKitCookieManager* manager = cookie_manager_of(main->web_view());
  read_cookies(main->web_view(), [this, reply, manager](std::shared_ptr<CookieJar> jar, std::string error) {
    if (!jar) return reply(Result::fail(error));
    std::vector<SoupCookie*> doomed;
    for (GList* l = jar->cookies; l; l = l->next) {
      auto* c = static_cast<SoupCookie*>(l->data);
      const char* domain = soup_cookie_get_domain(c);
      if (vk::vk_domain_matches(domain ? domain : "", vk::kVkAllDomains)) doomed.push_back(c);
    }
    // The jar goes along with the deletions so the doomed pointers stay valid until every deletion
    // has answered.
    delete_cookies(manager, jar, std::move(doomed), [this, reply] {
      emit_session(false);
      reply(Result::of(nullptr));
    });
  });
}

void SiteWindows::open_login(zeyo::bridge::Reply reply) {
  // A second open brings the existing window forward and succeeds without loading again.
  if (login_) {
    gtk_window_present(GTK_WINDOW(login_->window));
    return reply(Result::of(nullptr));
  }
  const std::string address = options_.sites.vk_video + "/login";
  if (!g_uri_is_valid(address.c_str(), G_URI_FLAGS_NONE, nullptr))
    return reply(Result::fail("неверный адрес"));
  if (!options_.windows->web_context()) return reply(Result::fail("нет окна"));

  login_ = std::make_unique<Login>();
  // Each window gets a new serial, so callbacks still pending from a closed window can tell that
  // they are stale.
  login_->serial = ++login_serial_;
  login_->content = adopt(webkit_user_content_manager_new());
  login_->window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(login_->window), kLoginTitle);
  gtk_window_set_default_size(GTK_WINDOW(login_->window), kLoginWidth, kLoginHeight);
  gtk_window_set_position(GTK_WINDOW(login_->window), GTK_WIN_POS_CENTER);
  gtk_window_set_role(GTK_WINDOW(login_->window), kLoginLabel);
  login_->view = new_site_view(login_->content.get());
  gtk_container_add(GTK_CONTAINER(login_->window), GTK_WIDGET(login_->view));

  // The delete-event is stopped and the close is posted, so close_login destroys the window
  // outside the signal and clears login_ along with it.
  g_signal_connect(login_->window, "delete-event",
                   G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer self) -> gboolean {
                     // Closed by hand: no event; the page keeps what it knew.
                     static_cast<SiteWindows*>(self)->options_.windows->post(
                         [s = static_cast<SiteWindows*>(self)] { s->close_login(); });
                     return TRUE;
                   }),
                   this);
  // Carries the serial into the load handler; the destroy notify frees it when the handler goes.
  struct LoadData {
    SiteWindows* self;
    unsigned serial;
  };
  g_signal_connect_data(
      login_->view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer data) {
        // Only finished loads trigger a check, so one check runs per completed page.
        if (event != WEBKIT_LOAD_FINISHED) return;
        auto* d = static_cast<LoadData*>(data);
        d->self->check_login(d->serial);
      }),
      new LoadData{this, login_->serial},
      [](gpointer data, GClosure*) { delete static_cast<LoadData*>(data); }, GConnectFlags(0));
  webkit_web_view_load_uri(login_->view, address.c_str());
  gtk_widget_show_all(login_->window);
  reply(Result::of(nullptr));
}

// After every finished load: has VK Video picked up the sign-in yet? Every step re-finds the window by its
// serial, so a check that outlives its window (closed by hand, or finished by an overlapping check) stops.
void SiteWindows::check_login(unsigned serial) {
  if (!login_ || login_->serial != serial) return;
  read_cookies(login_->view, [this, serial](std::shared_ptr<CookieJar> jar, std::string) {
    if (!login_ || login_->serial != serial) return;
    if (!jar) jar = std::make_shared<CookieJar>();  // an unreadable store counts as empty
    const char* uri = webkit_web_view_get_uri(login_->view);
    const vk::LoginStep step = vk::login_step(jar->plain(), uri ? uri : "");
    // kWait leaves everything as it is until the next finished load checks again.
    if (step.action == vk::LoginStep::Action::kWait) return;
    std::vector<SoupCookie*> doomed;
    for (GList* l = jar->cookies; l; l = l->next) {
      auto* c = static_cast<SoupCookie*>(l->data);
      const char* domain = soup_cookie_get_domain(c);
      // Only the auto-login blocker cookie on VK Video domains is removed; all other cookies stay.
      if (std::string_view(soup_cookie_get_name(c)) == vk::kAutoLoginBlocker &&
          vk::vk_domain_matches(domain ? domain : "", vk::kVkVideoDomains))
        doomed.push_back(c);
    }
    // Kept as a plain flag because the deletion answers after this lambda has returned.
    const bool finish = step.action == vk::LoginStep::Action::kFinish;
    delete_cookies(cookie_manager_of(login_->view), jar, std::move(doomed), [this, serial, finish] {
      if (!login_ || login_->serial != serial) return;
      if (finish) return finish_login(serial);
      // Otherwise the view loads the site root, and its finished load runs check_login again.
      const std::string root = options_.sites.vk_video + "/";
      webkit_web_view_load_uri(login_->view, root.c_str());
    });
  });
}

void SiteWindows::finish_login(unsigned serial) {
  if (!login_ || login_->serial != serial) return;
  // The session event goes out at once; the close is posted so the window is not destroyed from
  // inside the cookie callbacks that led here.
  emit_session(true);
  options_.windows->post([this, serial] {
    // The serial is checked again because the window may have been closed or replaced before the
    // posted task runs.
    if (login_ && login_->serial == serial) close_login();
  });
}

void SiteWindows::close_login() {
  if (!login_) return;
  // login_ is emptied first, so every pending check finds no window and stops.
  auto login = std::move(login_);
  // Removes the delete-event handler, whose data is this, before the window is destroyed.
  g_signal_handlers_disconnect_by_data(login->window, this);
  // Stops any load in progress before the view is destroyed along with its window.
  webkit_web_view_stop_loading(login->view);
  gtk_widget_destroy(login->window);
}

}  // namespace zeyo::linux_platform
