/*
 * Sends a desktop notification as a chain of asynchronous steps: get the session bus, ask the
 * server for its capabilities, call Notify, then pass the outcome to the caller's done. One heap
 * Pending carries the sender, the notification and done through every step. Each callback takes
 * Pending into a unique_ptr and releases it into the next call, so it is freed where the chain
 * ends.
 */
#include "platform/linux/notifier.h"

#include <gio/gio.h>

#include <memory>

#include "platform/linux/gobject_ptr.h"

namespace zeyo::linux_platform {
namespace {

using platform::ServiceError;

constexpr const char* kName = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";

// Strips the D-Bus error name prefix when GLib attached one; with no GError, the message falls
// back to message_of's default text.
ServiceError failure(ServiceError::Kind kind, GErrorPtr& err) {
  // The remote error's D-Bus name is noise in a sentence meant for the page's log.
  if (err) g_dbus_error_strip_remote_error(err.get());
  return {kind, message_of(err)};
}

struct Pending {
  DesktopNotifier::Sender sender;
  platform::Notification n;
  platform::Notifier::Done done;
};

void on_notified(GObject* source, GAsyncResult* res, gpointer data) {
  std::unique_ptr<Pending> p(static_cast<Pending*>(data));
  GErrorPtr err;
  const GVariantPtr answer(g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), res, out(err)));
  // Success means the server returned a notification id; the id itself is not kept.
  p->done(answer ? std::nullopt : std::optional(failure(ServiceError::Kind::kFailed, err)));
}

void notify(GDBusConnection* bus, std::unique_ptr<Pending> p, bool markup) {
  GVariantBuilder hints;
  g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
  const auto& from = p->sender;
  if (!from.desktop_entry.empty())
    g_variant_builder_add(&hints, "{sv}", "desktop-entry", g_variant_new_string(from.desktop_entry.c_str()));
  // image-path is sent only for absolute paths; an icon name still goes as app_icon below.
  if (!from.icon.empty() && g_path_is_absolute(from.icon.c_str()))
    g_variant_builder_add(&hints, "{sv}", "image-path", g_variant_new_string(from.icon.c_str()));
  // Bodies carry other people's words: a server that reads markup must see them as plain text, never as
  // tags, links or images.
  const GCharPtr body(markup ? g_markup_escape_text(p->n.body.c_str(), -1) : g_strdup(p->n.body.c_str()));
  // Notify(app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout)
  GVariant* args = g_variant_new("(susssasa{sv}i)", from.app_name.c_str(), 0u, from.icon.c_str(),
                                 p->n.title.c_str(), body.get(), nullptr, &hints, -1);
  // Timeout of 10000 ms; expire_timeout -1 leaves the display time to the server, and replaces_id
  // 0 asks for a new notification.
  g_dbus_connection_call(bus, kName, kPath, kName, "Notify", args, G_VARIANT_TYPE("(u)"),
                         G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, on_notified, p.release());
}

void on_capabilities(GObject* source, GAsyncResult* res, gpointer data) {
  std::unique_ptr<Pending> p(static_cast<Pending*>(data));
  auto* bus = G_DBUS_CONNECTION(source);
  GErrorPtr err;
  const GVariantPtr answer(g_dbus_connection_call_finish(bus, res, out(err)));
  // A failed GetCapabilities ends the chain with kFailed, and nothing is shown.
  if (!answer) return p->done(failure(ServiceError::Kind::kFailed, err));
  bool markup = false;
  GVariantIter caps;
  const gchar* cap = nullptr;
  const GVariantPtr list(g_variant_get_child_value(answer.get(), 0));
  g_variant_iter_init(&caps, list.get());
  // Markup escaping is turned on only when the server lists "body-markup" among its capabilities.
  while (g_variant_iter_loop(&caps, "&s", &cap))
    if (g_strcmp0(cap, "body-markup") == 0) markup = true;
  notify(bus, std::move(p), markup);
}

void on_bus(GObject*, GAsyncResult* res, gpointer data) {
  std::unique_ptr<Pending> p(static_cast<Pending*>(data));
  GErrorPtr err;
  const GObjectPtr<GDBusConnection> bus(g_bus_get_finish(res, out(err)));
  // No session bus reports kUnreachable, which tells it apart from a server that answered with an
  // error.
  if (!bus) return p->done(failure(ServiceError::Kind::kUnreachable, err));
  // Asked every time: the server may change while we run.
  g_dbus_connection_call(bus.get(), kName, kPath, kName, "GetCapabilities", nullptr, G_VARIANT_TYPE("(as)"),
                         G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, on_capabilities, p.release());
}

}  // namespace

void DesktopNotifier::notify(const platform::Notification& notification, Done done) {
  g_bus_get(G_BUS_TYPE_SESSION, nullptr, on_bus, new Pending{sender_, notification, std::move(done)});
}

}  // namespace zeyo::linux_platform
