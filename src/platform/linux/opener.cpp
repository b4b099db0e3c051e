/*
 * Hands addresses and files to the user's own programs through GIO. open_external launches the
 * default handler asynchronously and reports through a Status callback. open_outside filters with
 * may_open_outside and logs failures instead of returning them. reveal asks the file manager over
 * D-Bus to select an item and falls back to opening its folder.
 */
#include "platform/linux/opener.h"

#include <gio/gio.h>

#include <iostream>
#include <memory>

#include "lib/external_links.h"
#include "platform/linux/gobject_ptr.h"

namespace zeyo::linux_platform {

void open_external(const std::string& url, std::function<void(Status)> done) {
  using Done = std::function<void(Status)>;
  g_app_info_launch_default_for_uri_async(
      url.c_str(), nullptr, nullptr,
      [](GObject*, GAsyncResult* res, gpointer data) {
        // done was boxed on the heap to travel as user data; the unique_ptr frees it after it runs
        // on either outcome.
        const std::unique_ptr<Done> done(static_cast<Done*>(data));
        GErrorPtr err;
        if (g_app_info_launch_default_for_uri_finish(res, out(err))) return (*done)(Status::success());
        (*done)(error(message_of(err)));
      },
      new Done(std::move(done)));
}

void open_outside(const std::string& url) {
  // Refused addresses are logged and never reach a handler.
  if (!may_open_outside(url)) {
    std::cerr << "zeyo-desktop: not opening " << url << " outside\n";
    return;
  }
  open_external(url, [](Status opened) {
    if (!opened) std::cerr << "zeyo-desktop: " << open_failure(opened.error()) << "\n";
  });
}

void DesktopOpener::open_url(const std::string& url, Done done) { open_external(url, std::move(done)); }

// The file manager selects the item; without one, the folder opens in the default program.
void DesktopOpener::reveal(const std::string& path, Done done) {
  const GCharPtr uri(g_filename_to_uri(path.c_str(), nullptr, nullptr));
  const GCharPtr dir(g_path_get_dirname(path.c_str()));
  const GCharPtr dir_uri_raw(g_filename_to_uri(dir.get(), nullptr, nullptr));
  struct Pending {
    std::string folder_uri;
    Done done;
  };
  auto pending = std::make_unique<Pending>(Pending{dir_uri_raw ? dir_uri_raw.get() : "", std::move(done)});
  const GObjectPtr<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
  // With no session bus, the folder opens directly and the file manager is skipped.
  if (!bus) return open_external(pending->folder_uri, std::move(pending->done));
  const gchar* uris[] = {uri.get(), nullptr};
  g_dbus_connection_call(
      bus.get(), "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
      "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(^ass)", uris, ""), nullptr,
      G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
      [](GObject* source, GAsyncResult* res, gpointer data) {
        std::unique_ptr<Pending> p(static_cast<Pending*>(data));
        const GVariantPtr shown(g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), res, nullptr));
        if (shown) return p->done(Status::success());
        // Any ShowItems failure, including no file-manager service or the 5-second timeout, opens
        // the parent folder instead.
        open_external(p->folder_uri, std::move(p->done));
      },
      pending.release());
}

}  // namespace zeyo::linux_platform
