/*
 * Builds a tray indicator and its GTK menu from a TrayMenu and forwards menu choices to a stored
 * callback. show first tears down any previous indicator and menu, so repeated calls replace
 * rather than add; the destructor shares that teardown through hide. Each menu item carries its
 * 1-based index as object data. The activate handler turns that index back into the 0-based
 * position passed to the callback.
 */
#include "platform/linux/tray.h"

#include <gtk/gtk.h>
#include <libayatana-appindicator/app-indicator.h>

#include "platform/linux/gobject_ptr.h"

namespace zeyo::linux_platform {

LinuxTray::LinuxTray(std::string icon_path) : icon_path_(std::move(icon_path)) {}

LinuxTray::~LinuxTray() { hide(); }

Status LinuxTray::show(const platform::TrayMenu& menu, std::function<void(std::size_t item)> on_choice) {
  hide();
  on_choice_ = std::move(on_choice);
  const std::string& id = menu.id;
  // Falls back to a themed icon name when no path was given or the file does not exist.
  const bool own_icon = !icon_path_.empty() && g_file_test(icon_path_.c_str(), G_FILE_TEST_EXISTS);
  const std::string icon = own_icon ? icon_path_ : "application-x-executable";
  indicator_ = adopt(app_indicator_new(id.c_str(), icon.c_str(), APP_INDICATOR_CATEGORY_APPLICATION_STATUS));
  if (!indicator_) return error("the tray icon could not be made");
  // StatusNotifierItem hosts show the title as the icon's tooltip.
  app_indicator_set_title(indicator_.get(), menu.tooltip.c_str());

  // Sinking takes the floating reference, so menu_ owns the menu until hide destroys it.
  menu_ = adopt(GTK_WIDGET(g_object_ref_sink(gtk_menu_new())));
  GtkWidget* open_item = nullptr;
  for (std::size_t i = 0; i < menu.items.size(); ++i) {
    GtkWidget* item = gtk_menu_item_new_with_label(menu.items[i].c_str());
    // Stored as i+1 so that a null pointer never stands for item 0; for example, the third item
    // stores 3 and reports 2.
    g_object_set_data(G_OBJECT(item), "zeyo-item", GSIZE_TO_POINTER(i + 1));
    g_signal_connect(item, "activate", G_CALLBACK(+[](GtkMenuItem* item, gpointer self) {
                       const gsize index =
                           GPOINTER_TO_SIZE(g_object_get_data(G_OBJECT(item), "zeyo-item")) - 1;
                       auto* tray = static_cast<LinuxTray*>(self);
                       // The handler receives this tray as data, so a choice goes to whichever
                       // callback the latest show stored.
                       if (tray->on_choice_) tray->on_choice_(index);
                     }),
                     this);
    gtk_menu_shell_append(GTK_MENU_SHELL(menu_.get()), item);
    gtk_widget_show(item);
    // If primary matches no index, no item becomes the secondary-activate target.
    if (i == menu.primary) open_item = item;
  }
  app_indicator_set_menu(indicator_.get(), GTK_MENU(menu_.get()));
  // A left click (the item's secondary activation on hosts that offer it) opens the window.
  if (open_item) app_indicator_set_secondary_activate_target(indicator_.get(), open_item);
  app_indicator_set_status(indicator_.get(), APP_INDICATOR_STATUS_ACTIVE);
  return Status::success();
}

void LinuxTray::hide() {
  // The indicator is set passive before its reference is dropped, so the host takes the icon off
  // the panel.
  if (indicator_) app_indicator_set_status(indicator_.get(), APP_INDICATOR_STATUS_PASSIVE);
  indicator_.reset();
  if (menu_) gtk_widget_destroy(menu_.get());
  menu_.reset();
}

}  // namespace zeyo::linux_platform
