// A notification server of the test's own, on a private session bus: it records every Notify it is sent.
// While it lives, the private bus is the process's session bus.
#pragma once

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "linux/gtk_test_util.h"
#include "platform/linux/gobject_ptr.h"

namespace zeyo::linux_platform::gtk_test {

// The constructor brings up the private bus and opens a connection to it. serve() registers the
// Notifications object and takes its name on that connection, and the destructor releases both
// before stopping the bus. Copying is deleted because the registered handlers hold this.
class NotificationServer {
 public:
  NotificationServer() : bus_(g_test_dbus_new(G_TEST_DBUS_NONE)) {
    // Copied into a std::string, because g_getenv may hand back storage that a later change to the
    // environment overwrites.
    const std::string display = g_getenv("DISPLAY") ? g_getenv("DISPLAY") : "";
    g_test_dbus_up(bus_.get());                  // the shell's session bus from here on
    g_setenv("DISPLAY", display.c_str(), TRUE);  // GTestDBus clears it; the web process needs it
    // A connection of its own to the private bus; the object and the name are registered on it.
    conn_ = adopt(g_dbus_connection_new_for_address_sync(
        g_test_dbus_get_bus_address(bus_.get()),
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                             G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr));
  }
  // The name and the object are released while conn_ still exists, the connection is then dropped,
  // and only after that is the bus stopped.
  ~NotificationServer() {
    if (owner_) g_bus_unown_name(owner_);
    if (object_) g_dbus_connection_unregister_object(conn_.get(), object_);
    conn_.reset();
    g_test_dbus_stop(bus_.get());
  }
  NotificationServer(const NotificationServer&) = delete;
  NotificationServer& operator=(const NotificationServer&) = delete;

  // Takes the notification service's name; returns once the bus has granted it.
  void serve() {
    // Describes the two methods served: Notify, with its eight inputs (app, replaced id, icon,
    // summary, body, actions, hints, timeout) and one uint reply, and GetCapabilities.
    static const char* xml =
        "<node><interface name='org.freedesktop.Notifications'>"
        "<method name='Notify'><arg type='s' direction='in'/><arg type='u' direction='in'/>"
        "<arg type='s' direction='in'/><arg type='s' direction='in'/><arg type='s' direction='in'/>"
        "<arg type='as' direction='in'/><arg type='a{sv}' direction='in'/><arg type='i' direction='in'/>"
        "<arg type='u' direction='out'/></method>"
        "<method name='GetCapabilities'><arg type='as' direction='out'/></method></interface></node>";
    struct InfoUnref {
      void operator()(GDBusNodeInfo* i) const { g_dbus_node_info_unref(i); }
    };
    const std::unique_ptr<GDBusNodeInfo, InfoUnref> info(g_dbus_node_info_new_for_xml(xml, nullptr));
    // Static, with only the method handler set; self comes from the user data given at
    // registration.
    static const GDBusInterfaceVTable vtable = {
        [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* params,
           GDBusMethodInvocation* call, gpointer self) {
          if (g_strcmp0(g_dbus_method_invocation_get_method_name(call), "GetCapabilities") == 0) {
            const gchar* caps[] = {"body", "body-markup", nullptr};
            return g_dbus_method_invocation_return_value(call, g_variant_new("(^as)", caps));
          }
          const gchar *app, *icon, *title, *body;
          guint32 replaces;
          gint32 timeout;
          GVariant* hints_raw;
          GVariantIter* actions;
          // The &s strings borrow from params, and @a{sv} returns a new reference, which hints
          // owns. The actions iterator is unused but must still be freed.
          g_variant_get(params, "(&su&s&s&sas@a{sv}i)", &app, &replaces, &icon, &title, &body, &actions,
                        &hints_raw, &timeout);
          const GVariantPtr hints(hints_raw);
          g_variant_iter_free(actions);
          const gchar* entry = nullptr;
          // entry stays null when the hint is absent, and is then recorded as "".
          g_variant_lookup(hints.get(), "desktop-entry", "&s", &entry);
          // Each Notify appends one JSON object in arrival order; replaces, actions and timeout
          // are not kept.
          static_cast<NotificationServer*>(self)->got.push_back({{"app", app},
                                                                 {"icon", icon},
                                                                 {"title", title},
                                                                 {"body", body},
                                                                 {"entry", entry ? entry : ""}});
          // Each Notify gets the same fixed id as its reply.
          g_dbus_method_invocation_return_value(call, g_variant_new("(u)", 7u));
        },
        nullptr,
        nullptr,
        {}};
    object_ = g_dbus_connection_register_object(conn_.get(), "/org/freedesktop/Notifications",
                                                info->interfaces[0], &vtable, this, nullptr, nullptr);
    // Only the acquired callback is given; it sets owned, which serve() waits on.
    owner_ = g_bus_own_name_on_connection(
        conn_.get(), "org.freedesktop.Notifications", G_BUS_NAME_OWNER_FLAGS_NONE,
        [](GDBusConnection*, const gchar*, gpointer self) {
          static_cast<NotificationServer*>(self)->owned = true;
        },
        nullptr, this, nullptr);
    // spin_until turns the default main context, which is where the acquired callback is
    // delivered.
    EXPECT_TRUE(spin_until([&] { return owned; }));
  }

  std::vector<nlohmann::json> got;
  bool owned = false;

 private:
  GObjectPtr<GTestDBus> bus_;
  GObjectPtr<GDBusConnection> conn_;
  guint object_ = 0, owner_ = 0;
};

}  // namespace zeyo::linux_platform::gtk_test
