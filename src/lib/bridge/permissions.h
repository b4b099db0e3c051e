// Which built-in operations a window's page may use, decided by the window's label alone.
#pragma once

#include <string_view>

namespace zeyo::bridge {

// True when pages in the window with this label get the bridge at all (others get no handler or script).
bool window_has_bridge(std::string_view window_label);
// True when the name is one of the built-in operations the shell offers to pages.
bool is_builtin(std::string_view op);
// True when a page in the window with this label may call the built-in operation.
bool builtin_allowed(std::string_view window_label, std::string_view op);

}  // namespace zeyo::bridge
