/*
 * Owns the WebKit profile, the settings and the app windows, and runs the GTK main loop until no
 * window the user can see is left. start lazily initialises GTK and builds the shared data
 * manager, context and settings, and create_window calls it first. It also registers the app
 * scheme, whose requests the serve callback answers. Each LinuxWindow builds a window and view
 * over that shared context with its own content manager and attaches every extension. Its delete
 * and close signals go back to the system, which defers the actual close through post. After the
 * last app window closes, other visible toplevels are watched, and the loop quits once they are
 * gone too.
 */
#include "platform/linux/window_system.h"

#include <algorithm>
#include <cstdio>
#include <iostream>

#include "lib/build_config.h"
#include "lib/identity.h"
#include "platform/linux/main_loop.h"

namespace zeyo::linux_platform {
namespace {

// For example, Rgb{255,128,0} gives 1.0, about 0.502 and 0.0, fully opaque.
GdkRGBA to_rgba(platform::Rgb c) { return GdkRGBA{c.r / 255.0, c.g / 255.0, c.b / 255.0, 1.0}; }

// The window paints the page's background colour from its first frame (no white flash).
void paint_background(GtkWidget* window, platform::Rgb c) {
  char css[96];
  // For example, 255,128,0 writes #ff8000; 96 bytes is ample for the fixed rule plus six hex
  // digits.
  g_snprintf(css, sizeof css, "window { background-color: #%02x%02x%02x; }", c.r, c.g, c.b);
  auto provider = adopt(gtk_css_provider_new());
  gtk_css_provider_load_from_data(provider.get(), css, -1, nullptr);
  // The style context keeps its own reference to the provider, so dropping this one at scope end
  // does not remove the rule.
  gtk_style_context_add_provider(gtk_widget_get_style_context(window), GTK_STYLE_PROVIDER(provider.get()),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

// Windows the shell opens outside this system (the picker, the VK login window) still count as open: the run
// ends only when the last shown one is gone.
std::vector<GtkWidget*> shown_toplevels() {
  // By name: the X11 header that declares it defines macros (Status) that clash with ours.
  const GType plug = g_type_from_name("GtkPlug");
  std::vector<GtkWidget*> shown;
  GList* all = gtk_window_list_toplevels();
  for (GList* l = all; l; l = l->next) {
    GtkWidget* w = GTK_WIDGET(l->data);
    // A tray icon docked the old way is a plug window: not one the user closes.
    if (gtk_window_get_window_type(GTK_WINDOW(w)) == GTK_WINDOW_TOPLEVEL && !GTK_IS_OFFSCREEN_WINDOW(w) &&
        !(plug && G_TYPE_CHECK_INSTANCE_TYPE(w, plug)) && gtk_widget_get_visible(w))
      shown.push_back(w);
  }
  // Only the list is freed; it held no references to the windows.
  g_list_free(all);
  return shown;
}

void set_default_icon(const std::string& png) {
  auto loader = adopt(gdk_pixbuf_loader_new());
  // Both the write and the close must succeed before the decoded image is read; a broken PNG
  // leaves the default icon unchanged.
  const bool ok = gdk_pixbuf_loader_write(loader.get(), reinterpret_cast<const guchar*>(png.data()),
                                          png.size(), nullptr) &&
                  gdk_pixbuf_loader_close(loader.get(), nullptr);
  if (GdkPixbuf* pixbuf = ok ? gdk_pixbuf_loader_get_pixbuf(loader.get()) : nullptr)
    gtk_window_set_default_icon(pixbuf);
}

}  // namespace

// ---- LinuxWindow ----------------------------------------------------------------------------------------

LinuxWindow::LinuxWindow(LinuxWindowSystem& system, const platform::WindowOptions& options)
    : system_(system), label_(options.label), content_(adopt(webkit_user_content_manager_new())) {
  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window_), options.title.c_str());
  gtk_window_set_default_size(GTK_WINDOW(window_), options.width, options.height);
  gtk_window_set_position(GTK_WINDOW(window_), GTK_WIN_POS_CENTER);
  // A minimum size is only hinted when either bound is positive.
  if (options.min_width > 0 || options.min_height > 0) {
    GdkGeometry hints{};
    hints.min_width = options.min_width;
    hints.min_height = options.min_height;
    gtk_window_set_geometry_hints(GTK_WINDOW(window_), nullptr, &hints, GDK_HINT_MIN_SIZE);
  }
  paint_background(window_, options.background);

  // Only the main window is marked as automation-controlled, which matches the view that
  // on_create_automation_view hands to the driver.
  const gboolean automated = system.options_.automation && label_ == identity::kMainWindowLabel;
  // Media may start without a gesture (a room's video starts when the room opens).
  auto policies =
      adopt(webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr));
  view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", system.context_.get(),
                                       "user-content-manager", content_.get(), "settings",
                                       system.settings_.get(), "is-controlled-by-automation", automated,
                                       "website-policies", policies.get(), nullptr));
  const GdkRGBA background = to_rgba(options.background);
  webkit_web_view_set_background_color(view_, &background);
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));

  g_signal_connect(window_, "delete-event", G_CALLBACK(LinuxWindowSystem::on_delete), &system);
  g_signal_connect(view_, "close", G_CALLBACK(LinuxWindowSystem::on_view_close), &system);

  // The view label equals the window label because each of these windows has a single view.
  context_ = ViewContext{label_, label_, view_, content_.get()};
  // Extensions attach before the first load, so their scripts and handlers are in place for the
  // first page.
  for (ViewExtension* extension : system.extensions_) extension->attach(context_);

  webkit_web_view_load_uri(view_, options.url.c_str());
  gtk_widget_show_all(window_);
  // Showing everything first marks the children visible, so a later show of a window that started
  // hidden also displays its view.
  if (!options.visible) gtk_widget_hide(window_);
}

LinuxWindow::~LinuxWindow() {
  // Extensions detach and this system's handlers are disconnected first, so no signal from the
  // dying widgets reaches the system.
  for (ViewExtension* extension : system_.extensions_) extension->detach(context_);
  g_signal_handlers_disconnect_by_data(window_, &system_);
  g_signal_handlers_disconnect_by_data(view_, &system_);
  gtk_widget_destroy(window_);
}

Status LinuxWindow::unminimize() {
  gtk_window_deiconify(GTK_WINDOW(window_));
  return Status::success();
}

Status LinuxWindow::show() {
  gtk_widget_show(window_);
  return Status::success();
}

Status LinuxWindow::hide() {
  gtk_widget_hide(window_);
  return Status::success();
}

Status LinuxWindow::focus() {
  gtk_window_present(GTK_WINDOW(window_));
  return Status::success();
}

bool LinuxWindow::is_visible() const { return gtk_widget_get_visible(window_); }

// ---- LinuxWindowSystem ----------------------------------------------------------------------------------

LinuxWindowSystem::LinuxWindowSystem(Options options)
    : options_(std::move(options)), drawing_(options_.dri_folder) {}

Status LinuxWindowSystem::start() {
  // Once the context exists, repeated calls return at once.
  if (context_) return Status::success();
  // Deferred to the first window, so a second copy that only hands over never touches the display.
  if (!gtk_init_check(nullptr, nullptr)) return error("cannot open the display");
  // Read by the web processes when they start; a value the user set stays. The legacy pipeline buffers files
  // on disk, and a buffering report arriving after the download has completed leaves the video paused "for
  // buffering" for good (seen on loopback: stuck on the first frame with the whole file in). The newer
  // pipeline does not take that path.
  g_setenv("WEBKIT_GST_USE_PLAYBIN3", "1", FALSE);
  data_manager_ = adopt(
      WEBKIT_WEBSITE_DATA_MANAGER(g_object_new(WEBKIT_TYPE_WEBSITE_DATA_MANAGER,  //
                                               "base-data-directory", options_.data_dir.c_str(),
                                               "base-cache-directory", options_.cache_dir.c_str(), nullptr)));
  context_ = adopt(webkit_web_context_new_with_website_data_manager(data_manager_.get()));
  settings_ = adopt(webkit_settings_new());
  // The settings exist before the drawing mode writes into them, and they are shared by every view
  // made later.
  drawing_.choose(settings_.get());

  const std::string scheme(identity::kAppScheme);
  // Every request to the app scheme goes to on_scheme_request with this system as its data.
  webkit_web_context_register_uri_scheme(context_.get(), scheme.c_str(), on_scheme_request, this, nullptr);
  // A secure context (microphone, crypto) whose fetches to the service may use CORS.
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context_.get());
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());

  webkit_settings_set_enable_media_stream(settings_.get(), TRUE);
  webkit_settings_set_enable_webrtc(settings_.get(), TRUE);
  webkit_settings_set_media_playback_requires_user_gesture(settings_.get(), FALSE);
  // Developer tools are turned on only in automation runs.
  webkit_settings_set_enable_developer_extras(settings_.get(), options_.automation);

  if (options_.automation) {
    webkit_web_context_set_automation_allowed(context_.get(), TRUE);
    g_signal_connect(context_.get(), "automation-started", G_CALLBACK(on_automation_started), this);
  }
  if (!options_.icon_png.empty()) set_default_icon(options_.icon_png);
  return Status::success();
}

LinuxWindowSystem::~LinuxWindowSystem() {
  // Clearing runs each LinuxWindow destructor, which detaches the extensions and destroys the GTK
  // window.
  windows_.clear();
  // Drops the destroy and hide handlers on the watched toplevels, so they cannot call into a
  // destroyed system.
  for (GtkWidget* w : watched_) g_signal_handlers_disconnect_by_data(w, this);
}

Result<platform::Window*> LinuxWindowSystem::create_window(const platform::WindowOptions& options) {
  // Windows can only be made once GTK and the shared context are up; a display failure is returned
  // as the error.
  if (auto started = start(); !started) return error(started.error());
  if (windows_.contains(options.label))
    return error("a window labelled " + options.label + " exists already");
  auto window = std::make_unique<LinuxWindow>(*this, options);
  if (!window->window_ || !window->view_) return error("GTK could not create the window");
  auto* raw = window.get();
  // windows_ is keyed by label, so labels are unique; the returned pointer stays valid until
  // close_window erases the entry.
  windows_.emplace(options.label, std::move(window));
  return static_cast<platform::Window*>(raw);
}

platform::Window* LinuxWindowSystem::find_window(std::string_view label) { return find(label); }

LinuxWindow* LinuxWindowSystem::find(std::string_view label) {
  auto it = windows_.find(label);
  return it == windows_.end() ? nullptr : it->second.get();
}

int LinuxWindowSystem::run() {
  // A quit requested before run returns its code without starting a loop.
  if (quit_requested_) return exit_code_;
  loop_.reset(g_main_loop_new(nullptr, FALSE));
  g_main_loop_run(loop_.get());
  return exit_code_;
}

void LinuxWindowSystem::quit(int exit_code) {
  exit_code_ = exit_code;
  quit_requested_ = true;
  // Without a running loop only the flag and the code are kept, for run to see later.
  if (loop_) g_main_loop_quit(loop_.get());
}

void LinuxWindowSystem::post(std::function<void()> task) { post_to_main_loop(std::move(task)); }

void LinuxWindowSystem::close_window(const std::string& label) {
  auto it = windows_.find(label);
  if (it == windows_.end()) return;
  // Erasing destroys the LinuxWindow and, with it, its GTK window.
  windows_.erase(it);
  end_if_no_window_left();
}

void LinuxWindowSystem::end_if_no_window_left() {
  // Does nothing while app windows remain or once a quit has been requested.
  if (!windows_.empty() || quit_requested_) return;
  const auto others = shown_toplevels();
  if (others.empty()) return quit(0);
  // Look again whenever one of them closes or hides.
  for (GtkWidget* w : others) {
    // Each toplevel is hooked only once, however many times this runs.
    if (std::find(watched_.begin(), watched_.end(), w) != watched_.end()) continue;
    watched_.push_back(w);
    // Fires on either destroy or hide: it unhooks the widget and rechecks from the loop, so when
    // one of several toplevels closes, the watch is re-armed on the rest.
    auto gone = +[](GtkWidget* widget, gpointer self) {
      auto* system = static_cast<LinuxWindowSystem*>(self);
      std::erase(system->watched_, widget);
      g_signal_handlers_disconnect_by_data(widget, system);
      system->post([system] { system->end_if_no_window_left(); });
    };
    g_signal_connect(w, "destroy", G_CALLBACK(gone), this);
    g_signal_connect(w, "hide", G_CALLBACK(gone), this);
  }
}

void LinuxWindowSystem::on_scheme_request(WebKitURISchemeRequest* request, gpointer self) {
  auto* system = static_cast<LinuxWindowSystem*>(self);
  const char* path = webkit_uri_scheme_request_get_path(request);
  // With no serve callback, every request fails.
  auto answer = system->options_.serve ? system->options_.serve(path ? path : "")
                                       : Result<AppPage>(error("no app pages"));
  if (!answer) {
    std::cerr << "zeyo-desktop: cannot serve " << (path ? path : "") << ": " << answer.error() << "\n";
    GErrorPtr err(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_FAILED, answer.error().c_str()));
    // The request is finished with an error so the page load ends instead of waiting.
    webkit_uri_scheme_request_finish_error(request, err.get());
    return;
  }
  // The body moves to the heap, and the GBytes free function deletes it, so the bytes stay valid
  // for as long as the stream reads them.
  auto* body = new std::string(std::move(answer->body));
  const GBytesPtr bytes(g_bytes_new_with_free_func(
      body->data(), body->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, body));
  auto stream = adopt(g_memory_input_stream_new_from_bytes(bytes.get()));
  auto response =
      adopt(webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(g_bytes_get_size(bytes.get()))));
  // Every page that is served successfully answers with status 200.
  webkit_uri_scheme_response_set_status(response.get(), 200, nullptr);
  webkit_uri_scheme_response_set_content_type(response.get(), answer->content_type.c_str());
  // Also as a header, so fetch() and the inspector see the same type the loader uses.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_replace(headers, "Content-Type", answer->content_type.c_str());
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes ownership
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

void LinuxWindowSystem::on_automation_started(WebKitWebContext*, WebKitAutomationSession* session,
                                              gpointer self) {
  struct InfoUnref {
    void operator()(WebKitApplicationInfo* i) const { webkit_application_info_unref(i); }
  };
  const std::unique_ptr<WebKitApplicationInfo, InfoUnref> info(webkit_application_info_new());
  webkit_application_info_set_name(info.get(), std::string(identity::kPackageName).c_str());
  unsigned major = 0, minor = 0, patch = 0;  // the build's own "major.minor.patch"
  // For example, version 1.4.2 gives 1, 4 and 2; any part that sscanf cannot read stays 0.
  std::sscanf(std::string(build_config().version).c_str(), "%u.%u.%u", &major, &minor, &patch);
  webkit_application_info_set_version(info.get(), guint16(major), guint16(minor), guint16(patch));
  webkit_automation_session_set_application_info(session, info.get());
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_automation_view), self);
}

WebKitWebView* LinuxWindowSystem::on_create_automation_view(WebKitAutomationSession*, gpointer self) {
  // The driver gets the main window's view, which was made controllable at creation.
  auto* main = static_cast<LinuxWindowSystem*>(self)->find(identity::kMainWindowLabel);
  // Returns null when no main window exists.
  return main ? main->web_view() : nullptr;
}

gboolean LinuxWindowSystem::on_delete(GtkWidget* widget, GdkEvent*, gpointer self) {
  auto* system = static_cast<LinuxWindowSystem*>(self);
  for (auto& [label, window] : system->windows_) {
    if (window->window_ != widget) continue;
    // The close handler can refuse: when it returns false the window stays and the event is
    // consumed.
    if (system->close_handler_ && !system->close_handler_(*window)) return TRUE;  // kept open
    const std::string closing = label;
    // The close is posted rather than done here, so the window is not destroyed inside its own
    // signal; the label is copied because the map entry goes away.
    system->post([system, closing] { system->close_window(closing); });
    return TRUE;  // destroyed by close_window, which also drops our record
  }
  // A widget that is not among the app windows gets GTK's default handling.
  return FALSE;
}

void LinuxWindowSystem::on_view_close(WebKitWebView* view, gpointer self) {
  auto* system = static_cast<LinuxWindowSystem*>(self);
  for (auto& [label, window] : system->windows_) {
    if (window->view_ == view) {
      const std::string closing = label;
      // Deferred like a delete, with the label copied for the same reason.
      system->post([system, closing] { system->close_window(closing); });
      return;
    }
  }
}

}  // namespace zeyo::linux_platform
