// The tray icon's identity and its menu, the same on every system.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/tray.h"

namespace zeyo::shell {

inline constexpr std::string_view kTrayId = "zeyo";
inline constexpr std::string_view kTrayTooltip = "Zeyo";

enum class TrayAction { kShowMainWindow, kQuit };

struct TrayMenuItem {
  std::string_view id;
  std::string_view text;
  TrayAction action;
};

inline constexpr std::array<TrayMenuItem, 2> kTrayMenu = {{
    {"open", "Открыть Zeyo", TrayAction::kShowMainWindow},
    {"quit", "Выйти из Zeyo", TrayAction::kQuit},
}};

// The menu as the system's tray draws it; a left click on the icon opens the main window.
inline platform::TrayMenu tray_menu() {
  platform::TrayMenu menu{std::string(kTrayId), std::string(kTrayTooltip), {}, 0};
  for (std::size_t i = 0; i < kTrayMenu.size(); ++i) {
    menu.items.emplace_back(kTrayMenu[i].text);
    if (kTrayMenu[i].action == TrayAction::kShowMainWindow) menu.primary = i;
  }
  return menu;
}

}  // namespace zeyo::shell
