// The tray icon's identity and its menu, the same on every system.
#pragma once

#include <array>
#include <string_view>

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

}  // namespace zeyo::shell
