// Built-in operations the pages may use (each already checked against the sender's window label).
#include <cmath>
#include <fstream>

#include "lib/identity.h"
#include "platform/linux/notifier.h"
#include "platform/linux/shell_bridge.h"
#include "updates/linux/updater_commands.h"

namespace zeyo::linux_platform {

using zeyo::bridge::invalid_args;
using zeyo::bridge::Json;
using zeyo::bridge::Reply;
using zeyo::bridge::Result;
using zeyo::bridge::Sender;

namespace {

// The desktop entry URI sent with each launcher-entry signal; docks match it against the
// application's entry to find the icon the count belongs on.
constexpr const char* kLauncherUri = "application://ru.tarnwell.zeyo.desktop";

// Scales logical GTK sizes to physical pixels: an 800 by 600 allocation at scale factor 2 answers
// {"width": 1600, "height": 1200}.
Json size_of(int width, int height, int scale) {
  return {{"width", width * scale}, {"height", height * scale}};
}

// Dark when GTK's prefer-dark setting is on or the theme name, lowercased, ends in "-dark":
// "Adwaita-Dark" becomes "adwaita-dark" and counts. With no default settings the answer is light.
bool dark_theme() {
  GtkSettings* settings = gtk_settings_get_default();
  if (!settings) return false;
  gboolean prefer_dark = FALSE;
  gchar* name = nullptr;
  g_object_get(settings, "gtk-application-prefer-dark-theme", &prefer_dark, "gtk-theme-name", &name, nullptr);
  gchar* lower = name ? g_ascii_strdown(name, -1) : nullptr;
  const bool dark = prefer_dark || (lower && g_str_has_suffix(lower, "-dark"));
  g_free(lower);
  g_free(name);
  return dark;
}

// Connected to focus-in-event by window_request_attention; returning FALSE lets the focus event go
// on to the window's other handlers.
gboolean clear_urgency(GtkWidget* window, GdkEvent*, gpointer) {
  gtk_window_set_urgency_hint(GTK_WINDOW(window), FALSE);
  return FALSE;
}

// The launcher-entry signal docks and panels listen to for a count on the application's icon.
std::optional<std::string> send_badge(std::optional<std::int64_t> count) {
  // No count emits count 0 with count-visible false, which hides the badge; a count of 0 also
  // hides it, while 3 shows 3. On either failure the bus's message is returned and the GError
  // freed; success returns nothing.
  GError* err = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &err);
  if (!bus) {
    std::string text = std::string("Could not reach the session bus: ") + err->message;
    g_error_free(err);
    return text;
  }
  GVariantBuilder props;
  g_variant_builder_init(&props, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&props, "{sv}", "count", g_variant_new_int64(count.value_or(0)));
  g_variant_builder_add(&props, "{sv}", "count-visible",
                        g_variant_new_boolean(count.has_value() && *count > 0));
  const bool sent = g_dbus_connection_emit_signal(bus, nullptr, "/ru/tarnwell/zeyo/launcher",
                                                  "com.canonical.Unity.LauncherEntry", "Update",
                                                  g_variant_new("(sa{sv})", kLauncherUri, &props), &err);
  // g_bus_get_sync returned a reference to the shared session connection; that reference is
  // dropped here once the signal has been emitted.
  g_object_unref(bus);
  if (sent) return std::nullopt;
  std::string text = std::string("Could not set the badge: ") + err->message;
  g_error_free(err);
  return text;
}

// The arguments this process was started with, without the program and without one-shot flags.
std::vector<std::string> restart_args() {
  // /proc/self/cmdline holds the arguments separated by NUL bytes; index 0 is the program itself
  // and the loop below skips it.
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::vector<std::string> args;
  for (std::string a; std::getline(in, a, '\0');) args.push_back(a);
  std::vector<std::string> kept;
  // Of all the original arguments, only "--automation" is carried to the new copy; every other one
  // is dropped.
  for (std::size_t i = 1; i < args.size(); ++i)
    if (args[i] == "--automation") kept.push_back(args[i]);
  return kept;
}

// The answer of each autostart operation when options_ carries no Autostart implementation.
Result unavailable_autostart() { return Result::fail("Start with the system is not available yet"); }

// Opens the folder URI with the default program and turns the launcher's error text into a failed
// reply.
void open_external_folder(const std::string& uri, Reply reply) {
  open_external(uri, [reply](std::optional<std::string> err) {
    reply(err ? Result::fail(*err) : Result::of(nullptr));
  });
}

}  // namespace

// Registers the built-in names on dispatcher_; each handler answers through its Reply, and the
// asynchronous ones answer later from their completion callbacks.
void ShellBridge::add_builtins() {
  auto& d = dispatcher_;
  // Resolves the sender's window label to a GtkWindow; without a find_window callback, every
  // window lookup fails.
  auto window = [this](const Sender& s) -> GtkWindow* {
    return options_.find_window ? options_.find_window(s.window) : nullptr;
  };
  // Window getters share one shape: find the sender's window, answer from it.
  auto getter = [this, window](std::string name, std::function<Json(GtkWindow*)> read) {
    dispatcher_.add_builtin(name, [window, read, name](const Sender& s, Json&, Reply reply) {
      GtkWindow* w = window(s);
      // A missing window fails with its label in the message; otherwise the Json that `read`
      // builds from the window is the answer.
      if (!w) return reply(Result::fail("Window " + s.window + " not found"));
      reply(Result::of(read(w)));
    });
  };

  d.add_builtin("app_name", [this](const Sender&, Json&, Reply r) { r(Result::of(options_.app_name)); });
  d.add_builtin("app_version",
                [this](const Sender&, Json&, Reply r) { r(Result::of(options_.app_version)); });

  // gtk_window_get_title gives null for an untitled window, which answers an empty string.
  getter("window_title",
         [](GtkWindow* w) { return Json(gtk_window_get_title(w) ? gtk_window_get_title(w) : ""); });
  getter("window_is_visible", [](GtkWindow* w) { return Json(bool(gtk_widget_get_visible(GTK_WIDGET(w)))); });
  getter("window_is_minimized", [](GtkWindow* w) {
    // Minimized means the GDK window's state has the iconified flag; a window not yet realized has
    // no GDK window and counts as not minimized.
    GdkWindow* g = gtk_widget_get_window(GTK_WIDGET(w));
    return Json(g && (gdk_window_get_state(g) & GDK_WINDOW_STATE_ICONIFIED));
  });
  getter("window_is_maximized", [](GtkWindow* w) { return Json(bool(gtk_window_is_maximized(w))); });
  getter("window_is_focused", [](GtkWindow* w) { return Json(bool(gtk_window_is_active(w))); });
  getter("window_scale_factor",
         [](GtkWindow* w) { return Json(gtk_widget_get_scale_factor(GTK_WIDGET(w))); });
  // The theme is the desktop's rather than the window's; the window is looked up only so a missing
  // one still fails.
  getter("window_theme", [](GtkWindow*) { return Json(dark_theme() ? "dark" : "light"); });
  // Sizes in physical pixels, as the page's devicePixelRatio would give them.
  getter("window_inner_size", [](GtkWindow* w) {
    // The inner size is the allocation of the window's single child, or of the window itself when
    // it has no child.
    GtkWidget* child = gtk_bin_get_child(GTK_BIN(w));
    GtkAllocation a{};
    gtk_widget_get_allocation(child ? child : GTK_WIDGET(w), &a);
    return size_of(a.width, a.height, gtk_widget_get_scale_factor(GTK_WIDGET(w)));
  });
  getter("window_outer_size", [](GtkWindow* w) {
    GdkWindow* g = gtk_widget_get_window(GTK_WIDGET(w));
    GdkRectangle r{};
    // Frame extents include the window manager's decorations; an unrealized window leaves the
    // rectangle at zero and answers 0 by 0.
    if (g) gdk_window_get_frame_extents(g, &r);
    return size_of(r.width, r.height, gtk_widget_get_scale_factor(GTK_WIDGET(w)));
  });
  getter("window_toggle_maximize", [](GtkWindow* w) {
    // A toggle, so two calls bring the window back to its first state; the answer is null.
    if (gtk_window_is_maximized(w))
      gtk_window_unmaximize(w);
    else
      gtk_window_maximize(w);
    return Json();
  });

  d.add_builtin("window_request_attention", [window](const Sender& s, Json& args, Reply reply) {
    GtkWindow* w = window(s);
    if (!w) return reply(Result::fail("Window " + s.window + " not found"));
    const auto level = args.find("level");
    // A missing or null level cancels the request. "informational" and "critical" set the same
    // urgency hint, and any other value is rejected.
    const bool cancel = level == args.end() || level->is_null();
    if (!cancel && !(level->is_string() && (*level == "informational" || *level == "critical")))
      return reply(Result::fail(invalid_args("level", "window_request_attention",
                                             "expected \"informational\", \"critical\" or null")));
    // The focus-in handler is connected once per window. The object-data flag marks windows that
    // already have it, so repeated requests do not stack handlers.
    if (!g_object_get_data(G_OBJECT(w), "zeyo-urgency")) {
      g_signal_connect(w, "focus-in-event", G_CALLBACK(clear_urgency), nullptr);
      g_object_set_data(G_OBJECT(w), "zeyo-urgency", GINT_TO_POINTER(1));
    }
    // The window manager shows the hint until the window is focused.
    gtk_window_set_urgency_hint(w, cancel || gtk_window_is_active(w) ? FALSE : TRUE);
    reply(Result::of(nullptr));
  });

  d.add_builtin("window_set_badge_count", [](const Sender&, Json& args, Reply reply) {
    const auto count = args.find("count");
    std::optional<std::int64_t> value;
    // A missing or null count clears the badge; a negative or non-integer count is rejected before
    // anything is sent.
    if (count != args.end() && !count->is_null()) {
      if (!count->is_number_integer() || count->get<std::int64_t>() < 0)
        return reply(
            Result::fail(invalid_args("count", "window_set_badge_count", "expected a whole number ≥ 0")));
      value = count->get<std::int64_t>();
    }
    // send_badge emits synchronously, so the reply tells whether the signal went out, not whether
    // any dock showed it.
    if (auto err = send_badge(value)) return reply(Result::fail(*err));
    reply(Result::of(nullptr));
  });

  d.add_builtin("window_set_overlay_icon", [](const Sender&, Json&, Reply reply) {
    // Registered only to fail with a plain message; no overlay is ever set here.
    reply(Result::fail("Overlay icons are not supported on this system"));
  });

  d.add_builtin("webview_set_zoom", [this](const Sender& s, Json& args, Reply reply) {
    double value = 0;
    if (auto err = zeyo::bridge::read_number(args, "value", "webview_set_zoom", value))
      return reply(Result::fail(*err));
    // NaN, infinity, zero and negatives are refused; 1.5 zooms the sender's view to 150%.
    if (!std::isfinite(value) || value <= 0)
      return reply(Result::fail(invalid_args("value", "webview_set_zoom", "expected a zoom factor above 0")));
    // The zoom applies only to the sender's own web view, found by its view id, not to the other
    // views in the window.
    View* v = view_by_id(s.view_id);
    if (!v) return reply(Result::fail("Web view " + s.view + " not found"));
    webkit_web_view_set_zoom_level(v->context.view, value);
    reply(Result::of(nullptr));
  });

  d.add_builtin("autostart_enable", [this](const Sender&, Json&, Reply reply) {
    // Each autostart operation fails the same way when no implementation is configured; enable
    // registers options_.executable.
    if (!options_.autostart) return reply(unavailable_autostart());
    const Status s = options_.autostart->enable(options_.executable);
    reply(s ? Result::of(nullptr) : Result::fail(s.error()));
  });
  d.add_builtin("autostart_disable", [this](const Sender&, Json&, Reply reply) {
    if (!options_.autostart) return reply(unavailable_autostart());
    const Status s = options_.autostart->disable();
    reply(s ? Result::of(nullptr) : Result::fail(s.error()));
  });
  d.add_builtin("autostart_is_enabled", [this](const Sender&, Json&, Reply reply) {
    if (!options_.autostart) return reply(unavailable_autostart());
    auto r = options_.autostart->is_enabled();
    reply(r ? Result::of(*r) : Result::fail(r.error()));
  });

  d.add_builtin("deep_link_get_current", [this](const Sender&, Json&, Reply reply) {
    // Null when no deep-link provider is set or it has no current links; otherwise the links as a
    // Json value.
    if (!options_.deep_link_current) return reply(Result::of(nullptr));
    auto links = options_.deep_link_current();
    reply(links ? Result::of(Json(*links)) : Result::of(nullptr));
  });

  // The desktop's notification service needs no permission from the user.
  d.add_builtin("notification_is_permission_granted",
                [](const Sender&, Json&, Reply r) { r(Result::of(true)); });
  // Reports "granted" without asking, matching notification_is_permission_granted.
  d.add_builtin("notification_request_permission",
                [](const Sender&, Json&, Reply r) { r(Result::of("granted")); });
  d.add_builtin("notification_notify", [this](const Sender&, Json& args, Reply reply) {
    // App name, app id and icon are fixed here; title and body start empty, and only the title
    // must come from the page.
    Notification n{options_.app_name, std::string(identity::kAppId), options_.notification_icon, {}, {}};
    if (auto err = zeyo::bridge::read_string(args, "title", "notification_notify", n.title))
      return reply(Result::fail(*err));
    // The body may be absent or null, which sends an empty body; any non-string value is refused.
    if (const auto body = args.find("body"); body != args.end() && !body->is_null()) {
      if (!body->is_string())
        return reply(Result::fail(invalid_args("body", "notification_notify", "expected a string")));
      n.body = body->get<std::string>();
    }
    // The reply waits for the notification service's answer, so a page sees the service's own
    // error text.
    send_notification(n, [reply](std::optional<std::string> err) {
      reply(err ? Result::fail(*err) : Result::of(nullptr));
    });
  });
  // Update operations are registered with the update feed, its public key and the running version.
  add_updater_builtins(*this, {options_.update_feed, options_.update_public_key, options_.app_version});

  // url must be a string; external_scheme decides which addresses may leave the app before the
  // default program is asked.
  d.add_builtin("opener_open_url", [](const Sender&, Json& args, Reply reply) {
    std::string url;
    if (auto err = zeyo::bridge::read_string(args, "url", "opener_open_url", url))
      return reply(Result::fail(*err));
    // Other schemes could start arbitrary local handlers from a page; only web, mail and phone addresses go
    // out.
    if (!external_scheme(url))
      return reply(Result::fail(invalid_args("url", "opener_open_url",
                                             "only http, https, mailto and tel addresses can be opened")));
    open_external(url, [reply](std::optional<std::string> err) {
      reply(err ? Result::fail(*err) : Result::of(nullptr));
    });
  });

  d.add_builtin("opener_reveal_item", [](const Sender&, Json& args, Reply reply) {
    std::string path;
    if (auto err = zeyo::bridge::read_string(args, "path", "opener_reveal_item", path))
      return reply(Result::fail(*err));
    // Relative paths are refused, so the result never depends on the process's working directory;
    // the item must also exist.
    if (!g_path_is_absolute(path.c_str()))
      return reply(Result::fail(invalid_args("path", "opener_reveal_item", "expected an absolute path")));
    if (!g_file_test(path.c_str(), G_FILE_TEST_EXISTS))
      return reply(Result::fail("No such file or folder: " + path));
    // The item's URI goes to the file manager; the parent folder's URI is the fallback target.
    gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
    gchar* dir = g_path_get_dirname(path.c_str());
    gchar* dir_uri = g_filename_to_uri(dir, nullptr, nullptr);
    struct Pending {
      Reply reply;
      std::string dir_uri;
    };
    // Pending outlives this call. It is deleted either by the fallback or in the D-Bus callback,
    // whichever path runs.
    auto* pending = new Pending{reply, dir_uri ? dir_uri : ""};
    // The file manager selects the item; without one, the folder opens in the default program.
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    // A NULL-terminated array, as the ^as format expects.
    const gchar* uris[] = {uri, nullptr};
    auto fallback = [](Pending* p) {
      open_external_folder(p->dir_uri, p->reply);
      delete p;
    };
    if (!bus) {
      fallback(pending);
    } else {
      // ShowItems with an empty startup id and a 5-second timeout; a missing file-manager service
      // or a timeout leads to the folder fallback in the callback.
      g_dbus_connection_call(
          bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
          "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(^ass)", uris, ""), nullptr,
          G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
          [](GObject* source, GAsyncResult* res, gpointer data) {
            auto* p = static_cast<Pending*>(data);
            GVariant* v = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), res, nullptr);
            if (v) {
              g_variant_unref(v);
              p->reply(Result::of(nullptr));
              delete p;
              return;
            }
            open_external_folder(p->dir_uri, p->reply);
            delete p;
          },
          pending);
      g_object_unref(bus);
    }
    // g_variant_new has already copied the URI strings into the message, so they can be freed
    // before the call completes.
    g_free(uri);
    g_free(dir);
    g_free(dir_uri);
  });

  d.add_builtin("process_restart", [this](const Sender&, Json&, Reply reply) {
    // Restart needs both the executable path and a quit callback; without either, nothing is
    // spawned.
    if (options_.executable.empty() || !options_.quit) return reply(Result::fail("Restart is not available"));
    // A small waiter starts the new copy once this one has gone (so the single-instance check lets it in):
    // it reads a pipe whose only writer is this process, which ends when the process does, reaped or not.
    std::vector<std::string> argv = {"/bin/sh", "-c", "cat >/dev/null; exec \"$@\" </dev/null",
                                     "zeyo-restart", options_.executable};
    // Inside sh, "zeyo-restart" becomes $0, so "$@" expands to the executable followed by the kept
    // arguments, e.g. <executable> --automation.
    for (auto& a : restart_args()) argv.push_back(a);
    std::vector<char*> cargv;
    for (auto& a : argv) cargv.push_back(a.data());
    cargv.push_back(nullptr);
    gint writer = -1;
    GError* err = nullptr;
    // Only the child's stdin is piped; writer is this process's end, and the child's cat blocks on
    // it until this process exits.
    if (!g_spawn_async_with_pipes(nullptr, cargv.data(), nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, nullptr,
                                  &writer, nullptr, nullptr, &err)) {
      std::string text = std::string("Could not restart: ") + err->message;
      g_error_free(err);
      return reply(Result::fail(text));
    }
    // `writer` stays open (close-on-exec) until the process ends.
    reply(Result::of(nullptr));
    // Reply first, then quit, so the page gets its answer before the shell goes away; exiting
    // closes the pipe and lets the waiter exec the new copy.
    options_.quit();
  });
}

}  // namespace zeyo::linux_platform
