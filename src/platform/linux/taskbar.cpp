/*
 * Sets the dock badge by emitting a launcher-entry Update signal on the session bus. It also marks
 * windows for attention with the urgency hint, which a focus handler later clears. set_badge_count
 * opens the session bus on each call and reports an unreachable bus apart from a failed emit.
 * request_attention finds the window through the injected lookup and wires the focus handler once
 * per window, tagged with object data.
 */
#include "platform/linux/taskbar.h"

#include <gio/gio.h>

#include <algorithm>

#include "lib/identity.h"
#include "platform/linux/gobject_ptr.h"

namespace zeyo::linux_platform {
namespace {

// Returns FALSE so the focus-in event still reaches the window's other handlers; this only drops
// the hint.
gboolean clear_urgency(GtkWidget* window, GdkEvent*, gpointer) {
  gtk_window_set_urgency_hint(GTK_WINDOW(window), FALSE);
  return FALSE;
}

}  // namespace

std::optional<platform::ServiceError> LauncherTaskbar::set_badge_count(std::optional<std::int64_t> count) {
  using Kind = platform::ServiceError::Kind;
  GErrorPtr err;
  const GObjectPtr<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, out(err)));
  if (!bus) return platform::ServiceError{Kind::kUnreachable, message_of(err)};
  GVariantBuilder props;
  g_variant_builder_init(&props, G_VARIANT_TYPE("a{sv}"));
  // No count sends 0 and hides the badge; a count of 5 sends count=5 with count-visible true; a
  // count of 0 or below is sent but hidden.
  g_variant_builder_add(&props, "{sv}", "count", g_variant_new_int64(count.value_or(0)));
  g_variant_builder_add(&props, "{sv}", "count-visible",
                        g_variant_new_boolean(count.has_value() && *count > 0));
  const std::string launcher = "application://" + std::string(identity::kAppId) + ".desktop";
  std::string object_path = "/" + std::string(identity::kAppId) + "/launcher";
  // Object paths allow no dots, so an id such as a.b.c gives the path /a/b/c/launcher.
  std::replace(object_path.begin(), object_path.end(), '.', '/');
  if (g_dbus_connection_emit_signal(bus.get(), nullptr, object_path.c_str(),
                                    "com.canonical.Unity.LauncherEntry", "Update",
                                    g_variant_new("(sa{sv})", launcher.c_str(), &props), out(err)))
    return std::nullopt;
  // A failed emit reports the GError text as a failure, apart from the unreachable-bus case above.
  return platform::ServiceError{Kind::kFailed, message_of(err)};
}

void LauncherTaskbar::request_attention(std::string_view window_label,
                                        std::optional<platform::AttentionLevel> level) {
  GtkWindow* w = find_window_ ? find_window_(std::string(window_label)) : nullptr;
  if (!w) return;
  // The marker keeps repeated calls from stacking several focus-in handlers on the same window.
  if (!g_object_get_data(G_OBJECT(w), "zeyo-urgency")) {
    g_signal_connect(w, "focus-in-event", G_CALLBACK(clear_urgency), nullptr);
    g_object_set_data(G_OBJECT(w), "zeyo-urgency", GINT_TO_POINTER(1));
  }
  // The window manager shows the hint until the window is focused.
  gtk_window_set_urgency_hint(w, !level || gtk_window_is_active(w) ? FALSE : TRUE);
}

}  // namespace zeyo::linux_platform
