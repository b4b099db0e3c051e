#include "platform/linux/notifier.h"

#include <gio/gio.h>

#include <memory>

namespace zeyo::linux_platform {
namespace {

using Done = std::function<void(std::optional<std::string>)>;

constexpr const char* kName = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";

std::string take_message(GError* err, const char* prefix) {
  if (!err) return std::string(prefix) + "unknown error";
  // The remote error's D-Bus name is noise in a sentence meant for the page's log.
  g_dbus_error_strip_remote_error(err);
  std::string text = std::string(prefix) + err->message;
  g_error_free(err);
  return text;
}

struct Pending {
  Notification n;
  Done done;
};

void on_notified(GObject* source, GAsyncResult* res, gpointer data) {
  std::unique_ptr<Pending> p(static_cast<Pending*>(data));
  GError* err = nullptr;
  GVariant* answer = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), res, &err);
  if (!answer) return p->done(take_message(err, "Could not show the notification: "));
  g_variant_unref(answer);
  p->done(std::nullopt);
}

void notify(GDBusConnection* bus, std::unique_ptr<Pending> p, bool markup) {
  GVariantBuilder hints;
  g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
  if (!p->n.desktop_entry.empty())
    g_variant_builder_add(&hints, "{sv}", "desktop-entry", g_variant_new_string(p->n.desktop_entry.c_str()));
  if (!p->n.icon.empty() && g_path_is_absolute(p->n.icon.c_str()))
    g_variant_builder_add(&hints, "{sv}", "image-path", g_variant_new_string(p->n.icon.c_str()));
  // Bodies carry other people's words: a server that reads markup must see them as plain text, never as
  // tags, links or images.
  gchar* body = markup ? g_markup_escape_text(p->n.body.c_str(), -1) : g_strdup(p->n.body.c_str());
  // Notify(app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout)
  GVariant* args = g_variant_new("(susssasa{sv}i)", p->n.app_name.c_str(), 0u, p->n.icon.c_str(),
                                 p->n.title.c_str(), body, nullptr, &hints, -1);
  g_free(body);
  g_dbus_connection_call(bus, kName, kPath, kName, "Notify", args, G_VARIANT_TYPE("(u)"),
                         G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, on_notified, p.release());
}

void on_capabilities(GObject* source, GAsyncResult* res, gpointer data) {
  std::unique_ptr<Pending> p(static_cast<Pending*>(data));
  auto* bus = G_DBUS_CONNECTION(source);
  GError* err = nullptr;
  GVariant* answer = g_dbus_connection_call_finish(bus, res, &err);
  if (!answer) return p->done(take_message(err, "Could not show the notification: "));
  bool markup = false;
  GVariantIter* caps = nullptr;
  const gchar* cap = nullptr;
  g_variant_get(answer, "(as)", &caps);
  while (g_variant_iter_loop(caps, "&s", &cap))
    if (g_strcmp0(cap, "body-markup") == 0) markup = true;
  g_variant_iter_free(caps);
  g_variant_unref(answer);
  notify(bus, std::move(p), markup);
}

void on_bus(GObject*, GAsyncResult* res, gpointer data) {
  std::unique_ptr<Pending> p(static_cast<Pending*>(data));
  GError* err = nullptr;
  GDBusConnection* bus = g_bus_get_finish(res, &err);
  if (!bus) return p->done(take_message(err, "Could not reach the session bus: "));
  // Asked every time: the server may change while we run.
  g_dbus_connection_call(bus, kName, kPath, kName, "GetCapabilities", nullptr, G_VARIANT_TYPE("(as)"),
                         G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, on_capabilities, p.release());
  g_object_unref(bus);
}

}  // namespace

void send_notification(const Notification& n, Done done) {
  g_bus_get(G_BUS_TYPE_SESSION, nullptr, on_bus, new Pending{n, std::move(done)});
}

}  // namespace zeyo::linux_platform
