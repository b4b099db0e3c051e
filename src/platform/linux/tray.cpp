#include "platform/linux/tray.h"

#include <gtk/gtk.h>
#include <libayatana-appindicator/app-indicator.h>

#include "platform/linux/gobject_ptr.h"

namespace zeyo::linux_platform {

LinuxTray::LinuxTray(std::string icon_path) : icon_path_(std::move(icon_path)) {}

LinuxTray::~LinuxTray() { hide(); }

Status LinuxTray::show(std::function<void(shell::TrayAction)> on_action) {
  hide();
  on_action_ = std::move(on_action);
  const std::string id(shell::kTrayId);
  const bool own_icon = !icon_path_.empty() && g_file_test(icon_path_.c_str(), G_FILE_TEST_EXISTS);
  const std::string icon = own_icon ? icon_path_ : "application-x-executable";
  indicator_ = adopt(app_indicator_new(id.c_str(), icon.c_str(), APP_INDICATOR_CATEGORY_APPLICATION_STATUS));
  if (!indicator_) return error("the tray icon could not be made");
  const std::string tooltip(shell::kTrayTooltip);
  // StatusNotifierItem hosts show the title as the icon's tooltip.
  app_indicator_set_title(indicator_.get(), tooltip.c_str());

  menu_ = adopt(GTK_WIDGET(g_object_ref_sink(gtk_menu_new())));
  GtkWidget* open_item = nullptr;
  for (const auto& entry : shell::kTrayMenu) {
    const std::string text(entry.text);
    GtkWidget* item = gtk_menu_item_new_with_label(text.c_str());
    g_object_set_data(G_OBJECT(item), "zeyo-action", GINT_TO_POINTER(static_cast<int>(entry.action) + 1));
    g_signal_connect(item, "activate", G_CALLBACK(+[](GtkMenuItem* item, gpointer self) {
                       const int action =
                           GPOINTER_TO_INT(g_object_get_data(G_OBJECT(item), "zeyo-action")) - 1;
                       auto* tray = static_cast<LinuxTray*>(self);
                       if (tray->on_action_) tray->on_action_(static_cast<shell::TrayAction>(action));
                     }),
                     this);
    gtk_menu_shell_append(GTK_MENU_SHELL(menu_.get()), item);
    gtk_widget_show(item);
    if (entry.action == shell::TrayAction::kShowMainWindow && !open_item) open_item = item;
  }
  app_indicator_set_menu(indicator_.get(), GTK_MENU(menu_.get()));
  // A left click (the item's secondary activation on hosts that offer it) opens the window.
  if (open_item) app_indicator_set_secondary_activate_target(indicator_.get(), open_item);
  app_indicator_set_status(indicator_.get(), APP_INDICATOR_STATUS_ACTIVE);
  return Status::success();
}

void LinuxTray::hide() {
  if (indicator_) app_indicator_set_status(indicator_.get(), APP_INDICATOR_STATUS_PASSIVE);
  indicator_.reset();
  if (menu_) gtk_widget_destroy(menu_.get());
  menu_.reset();
}

}  // namespace zeyo::linux_platform
