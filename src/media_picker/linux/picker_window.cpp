/*
 * Builds and runs the Linux media picker. open creates a GTK toplevel with a bar web view,
 * attached to the bridge, above a site web view; if the window is already open it reloads the site
 * there instead. All per-window state lives in picker_, whose presence means the window is open,
 * and every callback checks it first. A 500 ms timer reports the site's address and title to the
 * bar as media-picker-page, repeating while no listener hears it. close tears down in a fixed
 * order: timer, bridge attachment, signal handlers, loading, then the window.
 */
#include "media_picker/linux/picker_window.h"

#include <iostream>

#include "lib/identity.h"
#include "platform/linux/opener.h"
#include "platform/linux/site_view.h"

namespace zeyo::linux_platform {

using zeyo::bridge::Json;
using zeyo::vk::SiteError;
namespace zp = zeyo::picker;

namespace {

constexpr guint kPollMs = 500;

// Counts a navigation as the user's when WebKit flags a gesture, or when it is a link click or
// form submission. on_site_policy lets other navigations to foreign hosts start and catches them
// when their response arrives.
bool user_initiated(WebKitNavigationAction* action) {
  const auto type = webkit_navigation_action_get_navigation_type(action);
  return webkit_navigation_action_is_user_gesture(action) || type == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED ||
         type == WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED;
}

}  // namespace

// Returns null for any label but the bar's and the site's, and whenever the picker is closed.
WebKitWebView* LinuxPickerWindow::view(std::string_view label) const {
  if (!picker_) return nullptr;
  if (label == zp::kBarLabel) return picker_->bar;
  if (label == zp::kSiteLabel) return picker_->site;
  return nullptr;
}

std::optional<SiteError> LinuxPickerWindow::open(zp::Site site) {
  const std::string start =
      (site == zp::Site::kRutube ? options_.sites.rutube : options_.sites.vk_video) + "/";
  // Checked before anything is built, so a bad configured origin leaves no window behind.
  if (!g_uri_is_valid(start.c_str(), G_URI_FLAGS_NONE, nullptr))
    return SiteError{SiteError::Kind::kBadAddress, {}};
  // Already open: the window is reused and its site view sent to the new start page. The bar page
  // is not reloaded, so it keeps the site it was opened with.
  if (picker_) {
    webkit_web_view_load_uri(picker_->site, start.c_str());
    gtk_window_present(GTK_WINDOW(picker_->window));
    return std::nullopt;
  }
  // Without the window system's web context no view can be made, so nothing is created.
  if (!options_.windows->web_context()) return SiteError{SiteError::Kind::kNoWindow, {}};

  // picker_ is filled first because layout() and every signal handler reach the views only through
  // it.
  picker_ = std::make_unique<Picker>();
  Picker& p = *picker_;
  p.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(p.window), std::string(zp::kTitle).c_str());
  gtk_window_set_default_size(GTK_WINDOW(p.window), zp::kWidth, zp::kHeight);
  gtk_window_set_position(GTK_WINDOW(p.window), GTK_WIN_POS_CENTER);
  gtk_window_set_role(GTK_WINDOW(p.window), std::string(zp::kWindowLabel).c_str());
  GdkGeometry hints{};
  hints.min_width = zp::kMinWidth;
  hints.min_height = zp::kMinHeight;
  gtk_window_set_geometry_hints(GTK_WINDOW(p.window), nullptr, &hints, GDK_HINT_MIN_SIZE);
  // A GtkLayout asks for no size of its own: with a GtkFixed the views' size requests became the window's
  // minimum, which grew with every enlargement and never let the window shrink again.
  p.layout = gtk_layout_new(nullptr, nullptr);
  gtk_container_add(GTK_CONTAINER(p.window), p.layout);

  // The bar: an app page with the bridge (events only, by its window's label).
  p.bar_content = adopt(webkit_user_content_manager_new());
  p.bar = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", options_.windows->web_context(),
                                       "user-content-manager", p.bar_content.get(), nullptr));
  p.bar_context =
      ViewContext{std::string(zp::kWindowLabel), std::string(zp::kBarLabel), p.bar, p.bar_content.get()};
  // Attached so the bar receives events sent to kBarLabel; close detaches this same context.
  options_.bridge->attach(p.bar_context);

  p.site_content = adopt(webkit_user_content_manager_new());
  p.site = new_site_view(*options_.windows, p.site_content.get(), options_.sites.dev_proxy);
  // Initial positions come from the default size. layout() then sets the sizes, and the
  // configure-event handler repeats it on every resize.
  const auto places = zp::layout_picker(zp::kWidth, zp::kHeight);
  gtk_layout_put(GTK_LAYOUT(p.layout), GTK_WIDGET(p.bar), places.bar.x, places.bar.y);
  gtk_layout_put(GTK_LAYOUT(p.layout), GTK_WIDGET(p.site), places.site.x, places.site.y);
  layout();

  g_signal_connect(p.site, "decide-policy", G_CALLBACK(on_site_policy), this);
  // Title changes are reported at once rather than on the next poll. The guard skips the report
  // when the picker has closed or the view is not the current site view.
  g_signal_connect(p.site, "notify::title", G_CALLBACK(+[](WebKitWebView* view, GParamSpec*, gpointer self) {
                     auto* s = static_cast<LinuxPickerWindow*>(self);
                     if (!s->picker_ || s->picker_->site != view) return;
                     const char* title = webkit_web_view_get_title(view);
                     s->picker_->title = title ? title : "";
                     s->report_page();
                   }),
                   this);
  g_signal_connect(p.window, "configure-event",
                   G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer self) -> gboolean {
                     static_cast<LinuxPickerWindow*>(self)->layout();
                     return FALSE;
                   }),
                   this);
  // close() destroys this window and disconnects this handler, so it is posted to run after the
  // handler returns. TRUE keeps GTK from destroying the window itself.
  g_signal_connect(p.window, "delete-event",
                   G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer self) -> gboolean {
                     // Closed by hand: the main page hears nothing.
                     auto* s = static_cast<LinuxPickerWindow*>(self);
                     s->options_.windows->post([s] { s->close(); });
                     return TRUE;
                   }),
                   this);

  const GdkRGBA dark{0x0b / 255.0, 0x0a / 255.0, 0x1a / 255.0, 1.0};
  webkit_web_view_set_background_color(p.bar, &dark);
  // The bar's address names the site, e.g. Rutube gives <app_origin>/picker.html?site=rutube.
  webkit_web_view_load_uri(p.bar, zp::bar_address(options_.app_origin, site).c_str());
  webkit_web_view_load_uri(p.site, start.c_str());
  gtk_widget_show_all(p.window);
  // Single-page sites change their address without a load: read it twice a second while the window lives.
  p.poller = g_timeout_add(
      kPollMs,
      +[](gpointer self) -> gboolean { return static_cast<LinuxPickerWindow*>(self)->poll_address(); }, this);
  return std::nullopt;
}

// Returns G_SOURCE_REMOVE once the picker is gone, which ends the timer. A null or unchanged
// address only repeats a report that went unheard; a new address is stored and reported.
bool LinuxPickerWindow::poll_address() {
  if (!picker_) return G_SOURCE_REMOVE;
  const char* uri = webkit_web_view_get_uri(picker_->site);
  if (!uri || picker_->last_seen == uri) {
    if (picker_->unheard) report_page();
    return G_SOURCE_CONTINUE;
  }
  // url changes only here and title only in the notify::title handler; each report sends both as
  // they stand.
  picker_->last_seen = uri;
  picker_->url = uri;
  report_page();
  return G_SOURCE_CONTINUE;
}

// emit's result of zero means no view received the event, which marks the report to be repeated on
// the next tick. Callers check picker_ first.
void LinuxPickerWindow::report_page() {
  // The bar may not listen yet (its page still starting): then the next tick tells it again.
  picker_->unheard =
      options_.bridge->emit("media-picker-page", Json{{"url", picker_->url}, {"title", picker_->title}},
                            std::string(zp::kBarLabel)) == 0;
}

// The bar spans the top at kBarHeight and the site fills the rest. For an 800×600 window with bar
// height H, the bar is (0,0,800,H) and the site (0,H,800,600−H). Size requests set the views'
// sizes inside the GtkLayout.
void LinuxPickerWindow::layout() {
  if (!picker_) return;
  // GTK sizes are logical pixels already: the scale factor is applied below us.
  int width = 0, height = 0;
  gtk_window_get_size(GTK_WINDOW(picker_->window), &width, &height);
  const auto places = zp::layout_picker(width, height);
  gtk_layout_move(GTK_LAYOUT(picker_->layout), GTK_WIDGET(picker_->bar), places.bar.x, places.bar.y);
  gtk_widget_set_size_request(GTK_WIDGET(picker_->bar), places.bar.width, places.bar.height);
  gtk_layout_move(GTK_LAYOUT(picker_->layout), GTK_WIDGET(picker_->site), places.site.x, places.site.y);
  gtk_widget_set_size_request(GTK_WIDGET(picker_->site), places.site.width, places.site.height);
}

// Top-level documents of other hosts go to the browser: user navigations are caught before they start,
// scripted ones and redirects when their answer arrives. Frames inside a site page load as they are.
gboolean LinuxPickerWindow::on_site_policy(WebKitWebView* view, WebKitPolicyDecision* decision,
                                           WebKitPolicyDecisionType type, gpointer) {
  std::string uri;
  // A request for a new window never opens one: an allowed address loads in the site view itself,
  // and any other goes to open_outside.
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    webkit_policy_decision_ignore(decision);
    if (zp::is_allowed_in_picker(uri))
      webkit_web_view_load_uri(view, uri.c_str());
    else
      open_outside(uri);
    return TRUE;
  }
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    // Allowed addresses and scripted navigations proceed; a script or redirect to another host is
    // judged again at its main-frame response.
    if (zp::is_allowed_in_picker(uri) || !user_initiated(action)) return FALSE;
  } else if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
    // Subresources and frame documents are never blocked.
    if (!webkit_response_policy_decision_is_main_frame_main_resource(response)) return FALSE;
    uri = webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(response));
    if (zp::is_allowed_in_picker(uri)) return FALSE;
  } else {
    return FALSE;
  }
  // Reached for a user navigation or a main-frame response to a host off the allowed list: the
  // load is cancelled and the address handed to open_outside.
  webkit_policy_decision_ignore(decision);
  open_outside(uri);
  return TRUE;
}

// Fails only when closed; going back from the first page is still a success.
std::optional<SiteError> LinuxPickerWindow::back() {
  if (!picker_) return SiteError{SiteError::Kind::kPickerClosed, {}};
  run_script(picker_->site, "history.back()");
  return std::nullopt;
}

// Needs only the main window, not an open picker. The event is sent once, whatever emit reports,
// and a failed focus is only logged.
std::optional<SiteError> LinuxPickerWindow::choose(const std::string& url, const std::string& title) {
  auto* main = options_.windows->find(identity::kMainWindowLabel);
  if (!main) return SiteError{SiteError::Kind::kNoWindow, {}};
  options_.bridge->emit("media-picked", Json{{"url", url}, {"title", title}},
                        std::string(identity::kMainWindowLabel));
  if (auto focused = main->focus(); !focused)
    std::cerr << "zeyo-desktop: could not focus the main window: " << focused.error() << "\n";
  close();
  return std::nullopt;
}

// Does nothing when closed, so both the destructor and a posted delete-event may call it. picker_
// is moved out first, so callbacks during teardown see the picker as closed.
void LinuxPickerWindow::close() {
  if (!picker_) return;
  auto p = std::move(picker_);
  if (p->poller) g_source_remove(p->poller);
  options_.bridge->detach(p->bar_context);
  g_signal_handlers_disconnect_by_data(p->window, this);
  g_signal_handlers_disconnect_by_data(p->site, this);
  webkit_web_view_stop_loading(p->site);
  gtk_widget_destroy(p->window);
}

}  // namespace zeyo::linux_platform
