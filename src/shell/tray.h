// The tray icon in the application's start-up: built in the set-up hook, after the main window exists;
// "Открыть Zeyo" brings the main window back, "Выйти из Zeyo" ends the run loop with 0, hidden or not.
#pragma once

#include "lib/app.h"
#include "platform/tray.h"
#include "shell/tray_menu.h"

namespace zeyo::shell {

// `tray` must outlive the run loop.
inline void install_tray(App& app, platform::Tray& tray) {
  app.on_setup([&app, &tray] {
    return tray.show(tray_menu(), [&app](std::size_t item) {
      if (item >= kTrayMenu.size()) return;
      if (kTrayMenu[item].action == TrayAction::kQuit) return app.context().platform.windows.quit(0);
      app.show_main_window();
    });
  });
}

}  // namespace zeyo::shell
