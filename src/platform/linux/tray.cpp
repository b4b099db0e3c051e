#include "platform/linux/tray.h"

#include <glib/gstdio.h>
#include <gtk/gtk.h>
#include <libayatana-appindicator/app-indicator.h>

namespace zeyo::linux_platform {

bool write_icon_file(const std::string& path, const std::string& png) {
  gchar* old = nullptr;
  gsize size = 0;
  if (g_file_get_contents(path.c_str(), &old, &size, nullptr)) {
    const bool same = std::string(old, size) == png;
    g_free(old);
    if (same) return true;
  }
  gchar* dir = g_path_get_dirname(path.c_str());
  const bool made = g_mkdir_with_parents(dir, 0700) == 0;
  g_free(dir);
  return made && g_file_set_contents(path.c_str(), png.data(), static_cast<gssize>(png.size()), nullptr);
}

LinuxTray::LinuxTray(Options options) : options_(std::move(options)) {
  const std::string id(shell::kTrayId);
  const std::string icon = options_.icon_path.empty() ? "application-x-executable" : options_.icon_path;
  indicator_ = app_indicator_new(id.c_str(), icon.c_str(), APP_INDICATOR_CATEGORY_APPLICATION_STATUS);
  const std::string tooltip(shell::kTrayTooltip);
  // StatusNotifierItem hosts show the title as the icon's tooltip.
  app_indicator_set_title(indicator_, tooltip.c_str());

  menu_ = gtk_menu_new();
  g_object_ref_sink(menu_);
  GtkWidget* open_item = nullptr;
  for (const auto& entry : shell::kTrayMenu) {
    const std::string text(entry.text);
    GtkWidget* item = gtk_menu_item_new_with_label(text.c_str());
    g_object_set_data(G_OBJECT(item), "zeyo-action", GINT_TO_POINTER(static_cast<int>(entry.action) + 1));
    g_signal_connect(item, "activate", G_CALLBACK(+[](GtkMenuItem* item, gpointer self) {
                       const int action =
                           GPOINTER_TO_INT(g_object_get_data(G_OBJECT(item), "zeyo-action")) - 1;
                       auto* tray = static_cast<LinuxTray*>(self);
                       if (tray->options_.on_action)
                         tray->options_.on_action(static_cast<shell::TrayAction>(action));
                     }),
                     this);
    gtk_menu_shell_append(GTK_MENU_SHELL(menu_), item);
    gtk_widget_show(item);
    if (entry.action == shell::TrayAction::kShowMainWindow && !open_item) open_item = item;
  }
  app_indicator_set_menu(indicator_, GTK_MENU(menu_));
  // A left click (the item's secondary activation on hosts that offer it) opens the window.
  if (open_item) app_indicator_set_secondary_activate_target(indicator_, open_item);
  app_indicator_set_status(indicator_, APP_INDICATOR_STATUS_ACTIVE);
}

LinuxTray::~LinuxTray() {
  if (indicator_) {
    app_indicator_set_status(indicator_, APP_INDICATOR_STATUS_PASSIVE);
    g_object_unref(indicator_);
  }
  if (menu_) {
    gtk_widget_destroy(menu_);
    g_object_unref(menu_);
  }
}

}  // namespace zeyo::linux_platform
