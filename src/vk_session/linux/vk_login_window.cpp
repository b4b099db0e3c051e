/*
 * Implements the VK session on Linux with WebKit's asynchronous cookie calls and a GTK login
 * window. read_cookies fills a CookieJar that owns the cookie list. delete_cookies removes chosen
 * cookies one by one and answers once, after the last. open_login builds the window and view, and
 * every finished load calls check_login. check_login asks vk::login_step what to do: wait, or
 * delete the auto-login blocker and then either reload VK Video's root or finish. Each window gets
 * a fresh serial, and every asynchronous step compares it with login_ so callbacks outliving their
 * window do nothing.
 */
#include "vk_session/linux/vk_login_window.h"

#include <iostream>

#include "lib/identity.h"
#include "platform/linux/site_view.h"

namespace zeyo::linux_platform {

using zeyo::bridge::Json;
using zeyo::vk::SiteError;

namespace {

constexpr const char* kLoginTitle = "Вход в VK";
constexpr int kLoginWidth = 900, kLoginHeight = 720;

void log(const std::string& text) { std::cerr << "zeyo-desktop: " << text << "\n"; }

// A null view or data manager gives a null manager. read_cookies reports that as kNoWindow, and
// delete_cookies treats it as nothing to do.
WebKitCookieManager* cookie_manager_of(WebKitWebView* view) {
  WebKitWebsiteDataManager* data = view ? webkit_web_view_get_website_data_manager(view) : nullptr;
  return data ? webkit_website_data_manager_get_cookie_manager(data) : nullptr;
}

// A cookie without a domain gets "", and one without a path gets "/".
vk::Cookie plain_cookie(SoupCookie* c) {
  const char* domain = soup_cookie_get_domain(c);
  const char* path = soup_cookie_get_path(c);
  return {soup_cookie_get_name(c), domain ? domain : "", path ? path : "/"};
}

}  // namespace

// The jar owns the list and every SoupCookie in it. Pointers handed out by select die here too,
// which is why delete_cookies holds the jar.
CookieJar::~CookieJar() { g_list_free_full(cookies_, reinterpret_cast<GDestroyNotify>(soup_cookie_free)); }

std::vector<vk::Cookie> CookieJar::plain() const {
  std::vector<vk::Cookie> out;
  for (GList* l = cookies_; l; l = l->next) out.push_back(plain_cookie(static_cast<SoupCookie*>(l->data)));
  return out;
}

std::vector<SoupCookie*> CookieJar::select(const std::function<bool(const vk::Cookie&)>& keep) const {
  std::vector<SoupCookie*> out;
  for (GList* l = cookies_; l; l = l->next) {
    auto* c = static_cast<SoupCookie*>(l->data);
    if (keep(plain_cookie(c))) out.push_back(c);
  }
  return out;
}

void read_cookies(WebKitWebView* view, CookiesRead done) {
  WebKitCookieManager* manager = cookie_manager_of(view);
  // Without a manager, done runs at once on this call with a null jar.
  if (!manager) return done(nullptr, {SiteError::Kind::kNoWindow, {}});
  webkit_cookie_manager_get_all_cookies(
      manager, nullptr,
      [](GObject* source, GAsyncResult* res, gpointer data) {
        // Takes back the heap copy of the callback so it is freed on both return paths.
        const std::unique_ptr<CookiesRead> done(static_cast<CookiesRead*>(data));
        GErrorPtr err;
        GList* list =
            webkit_cookie_manager_get_all_cookies_finish(WEBKIT_COOKIE_MANAGER(source), res, out(err));
        if (err) return (*done)(nullptr, {SiteError::Kind::kSystem, message_of(err)});
        (*done)(std::make_shared<CookieJar>(list), {});
      },
      new CookiesRead(std::move(done)));
}

void delete_cookies(WebKitCookieManager* manager, std::shared_ptr<CookieJar> jar,
                    std::vector<SoupCookie*> doomed, std::function<void()> done) {
  // With nothing to delete or no manager, done runs synchronously and no Pending is made.
  if (!manager || doomed.empty()) return done();
  struct Pending {
    std::shared_ptr<CookieJar> jar;  // keeps the cookies alive until every deletion has answered
    size_t left;
    std::function<void()> done;
  };
  auto* pending = new Pending{std::move(jar), doomed.size(), std::move(done)};
  for (SoupCookie* cookie : doomed) {
    webkit_cookie_manager_delete_cookie(
        manager, cookie, nullptr,
        [](GObject* source, GAsyncResult* res, gpointer data) {
          auto* p = static_cast<Pending*>(data);
          GErrorPtr err;
          if (!webkit_cookie_manager_delete_cookie_finish(WEBKIT_COOKIE_MANAGER(source), res, out(err)))
            log("could not delete a cookie: " + message_of(err));
          // Each answer counts down, and only the last one frees Pending and runs done. With three
          // doomed cookies, the third answer brings left from 1 to 0.
          if (--p->left > 0) return;
          const std::unique_ptr<Pending> last(p);
          last->done();
        },
        pending);
  }
}

void VkLoginWindow::emit_session(bool signed_in) {
  options_.bridge->emit("vk-session-changed", Json(signed_in));
}

void VkLoginWindow::status(std::function<void(bool)> done) {
  // Prefers the login window's view and falls back to the main window's. With neither, the answer
  // is false and no cookies are read.
  WebKitWebView* view = login_ ? login_->view : nullptr;
  if (!view) {
    auto* main = options_.windows->find(identity::kMainWindowLabel);
    view = main ? main->web_view() : nullptr;
  }
  if (!view) return done(false);
  // The failure is ignored: a null jar counts as not signed in.
  read_cookies(view, [done](std::shared_ptr<CookieJar> jar, SiteError) {
    done(jar && vk::is_signed_in_to_vk(jar->plain(), vk::kVkAllDomains));
  });
}

void VkLoginWindow::sign_out(std::function<void(std::optional<SiteError>)> done) {
  auto* main = options_.windows->find(identity::kMainWindowLabel);
  if (!main) return done(SiteError{SiteError::Kind::kNoWindow, {}});
  WebKitCookieManager* manager = cookie_manager_of(main->web_view());
  // On a failed read the failure is passed on unchanged. Otherwise every cookie on any VK domain
  // is deleted, and "vk-session-changed" false goes out before done.
  read_cookies(main->web_view(), [this, done, manager](std::shared_ptr<CookieJar> jar, SiteError failure) {
    if (!jar) return done(failure);
    auto doomed =
        jar->select([](const vk::Cookie& c) { return vk::vk_domain_matches(c.domain, vk::kVkAllDomains); });
    delete_cookies(manager, jar, std::move(doomed), [this, done] {
      emit_session(false);
      done(std::nullopt);
    });
  });
}

std::optional<SiteError> VkLoginWindow::open_login() {
  // A second call only brings the existing window forward; the serial stays the same.
  if (login_) {
    gtk_window_present(GTK_WINDOW(login_->window));
    return std::nullopt;
  }
  const std::string address = options_.sites.vk_video + "/login";
  if (!g_uri_is_valid(address.c_str(), G_URI_FLAGS_NONE, nullptr))
    return SiteError{SiteError::Kind::kBadAddress, {}};
  if (!options_.windows->web_context()) return SiteError{SiteError::Kind::kNoWindow, {}};

  login_ = std::make_unique<Login>();
  // The serial grows with each new window, so callbacks still carrying an earlier window's serial
  // stop at their check.
  login_->serial = ++login_serial_;
  login_->content = adopt(webkit_user_content_manager_new());
  login_->window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(login_->window), kLoginTitle);
  gtk_window_set_default_size(GTK_WINDOW(login_->window), kLoginWidth, kLoginHeight);
  gtk_window_set_position(GTK_WINDOW(login_->window), GTK_WIN_POS_CENTER);
  gtk_window_set_role(GTK_WINDOW(login_->window), std::string(identity::kVkLoginWindowLabel).c_str());
  login_->view = new_site_view(*options_.windows, login_->content.get(), options_.sites.dev_proxy);
  gtk_container_add(GTK_CONTAINER(login_->window), GTK_WIDGET(login_->view));

  // Returning TRUE stops GTK from destroying the window itself. The close is posted to a later
  // turn, and close() then destroys the window and clears login_.
  g_signal_connect(login_->window, "delete-event",
                   G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer self) -> gboolean {
                     // Closed by hand: no event; the page keeps what it knew.
                     auto* s = static_cast<VkLoginWindow*>(self);
                     s->options_.windows->post([s] { s->close(); });
                     return TRUE;
                   }),
                   this);
  struct LoadData {
    VkLoginWindow* self;
    unsigned serial;
  };
  // The heap LoadData carries this window's serial and is freed by the destroy notify when the
  // handler goes away.
  g_signal_connect_data(
      login_->view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer data) {
        if (event != WEBKIT_LOAD_FINISHED) return;
        auto* d = static_cast<LoadData*>(data);
        d->self->check_login(d->serial);
      }),
      new LoadData{this, login_->serial},
      [](gpointer data, GClosure*) { delete static_cast<LoadData*>(data); }, GConnectFlags(0));
  webkit_web_view_load_uri(login_->view, address.c_str());
  gtk_widget_show_all(login_->window);
  return std::nullopt;
}

// After every finished load: has VK Video picked up the sign-in yet? Every step re-finds the window by its
// serial, so a check that outlives its window (closed by hand, or finished by an overlapping check) stops.
void VkLoginWindow::check_login(unsigned serial) {
  if (!login_ || login_->serial != serial) return;
  read_cookies(login_->view, [this, serial](std::shared_ptr<CookieJar> jar, SiteError) {
    if (!login_ || login_->serial != serial) return;
    if (!jar) jar = std::make_shared<CookieJar>();  // an unreadable store counts as empty
    const char* uri = webkit_web_view_get_uri(login_->view);
    const vk::LoginStep step = vk::login_step(jar->plain(), uri ? uri : "");
    // On kWait nothing is deleted; the next finished load checks again.
    if (step.action == vk::LoginStep::Action::kWait) return;
    // Only the auto-login blocker on VK Video domains is deleted. After that the login either
    // finishes, or VK Video's root is loaded, whose finished load runs check_login again.
    auto doomed = jar->select([](const vk::Cookie& c) {
      return c.name == vk::kAutoLoginBlocker && vk::vk_domain_matches(c.domain, vk::kVkVideoDomains);
    });
    const bool finish = step.action == vk::LoginStep::Action::kFinish;
    delete_cookies(cookie_manager_of(login_->view), jar, std::move(doomed), [this, serial, finish] {
      if (!login_ || login_->serial != serial) return;
      if (finish) return finish_login(serial);
      const std::string root = options_.sites.vk_video + "/";
      webkit_web_view_load_uri(login_->view, root.c_str());
    });
  });
}

void VkLoginWindow::finish_login(unsigned serial) {
  if (!login_ || login_->serial != serial) return;
  emit_session(true);
  // The close runs on a later turn and only if the same window is still open; one closed or
  // replaced meanwhile is left alone.
  options_.windows->post([this, serial] {
    if (login_ && login_->serial == serial) close();
  });
}

void VkLoginWindow::close() {
  if (!login_) return;
  // login_ is emptied first, so anything reached during the teardown sees no window. Handlers
  // connected to the window with this are dropped before it is destroyed.
  auto login = std::move(login_);
  g_signal_handlers_disconnect_by_data(login->window, this);
  webkit_web_view_stop_loading(login->view);
  gtk_widget_destroy(login->window);
}

}  // namespace zeyo::linux_platform
