// The colour the main window shows before its page draws. The page's theme choice is kept in a small file
// so the next start opens in that theme's colour; with nothing kept it is the dark one.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

#include "lib/bridge/dispatcher.h"
#include "lib/result.h"
#include "platform/window_system.h"

namespace zeyo::first_paint {

enum class Choice { kDark, kLight, kSystem };

inline constexpr platform::Rgb kDark{11, 10, 26};      // #0b0a1a, the top of the dark background
inline constexpr platform::Rgb kLight{245, 243, 251};  // #f5f3fb, the light theme's page colour

// "dark", "light" or "system"; anything else is no choice.
std::optional<Choice> parse(std::string_view text);
std::string_view name(Choice choice);

// What was kept; none for a missing, unreadable or foreign file.
std::optional<Choice> load(const std::filesystem::path& file);
// Writes through a temporary file and a rename, so a crash never leaves half a word behind.
Status store(const std::filesystem::path& file, Choice choice);

// `system_dark` answers only for the "system" choice, when it is asked.
platform::Rgb background(std::optional<Choice> choice, const std::function<bool()>& system_dark);

// set_first_paint_theme {theme: "dark" | "light" | "system"}: keeps the choice for the next start. The file
// is written only when the choice differs from what it holds.
void add_command(bridge::Dispatcher& d, std::filesystem::path file);

}  // namespace zeyo::first_paint
