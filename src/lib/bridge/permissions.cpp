/*
 * Decides built-in access from two fixed lists. The main window may use every name in kMain, the
 * picker window only the four event operations, and any other label nothing. is_builtin checks
 * kMain alone, so a name must be listed there before Dispatcher::add_builtin accepts it, even if
 * only the picker should use it.
 */
#include "lib/bridge/permissions.h"

#include <algorithm>
#include <array>

#include "lib/identity.h"

namespace zeyo::bridge {
namespace {

constexpr std::array<std::string_view, 4> kEvents = {"event_emit", "event_emit_to", "event_listen",
                                                     "event_unlisten"};

// Everything the main window may use. Other operations of the table (images, menus, paths, tray,
// developer tools) have no page-side use here and are not offered at all.
constexpr std::array<std::string_view, 40> kMain = {
    "app_name",
    "app_version",
    "event_emit",
    "event_emit_to",
    "event_listen",
    "event_unlisten",
    "window_title",
    "window_is_visible",
    "window_is_minimized",
    "window_is_maximized",
    "window_is_focused",
    "window_inner_size",
    "window_outer_size",
    "window_inner_position",
    "window_outer_position",
    "window_current_monitor",
    "window_primary_monitor",
    "window_available_monitors",
    "window_cursor_position",
    "window_scale_factor",
    "window_theme",
    "window_toggle_maximize",
    "window_request_attention",
    "window_set_badge_count",
    "window_set_overlay_icon",
    "webview_set_zoom",
    "autostart_enable",
    "autostart_disable",
    "autostart_is_enabled",
    "deep_link_get_current",
    "notification_is_permission_granted",
    "notification_request_permission",
    "notification_notify",
    "opener_open_url",
    "opener_reveal_item",
    "process_restart",
    "updater_check",
    "updater_download",
    "updater_install",
    "updater_close",
};

template <std::size_t N>
bool contains(const std::array<std::string_view, N>& list, std::string_view op) {
  // A linear search over a short constant array.
  return std::find(list.begin(), list.end(), op) != list.end();
}

}  // namespace

bool window_has_bridge(std::string_view window_label) {
  // Only these two labels get the bridge; the same two labels are the only ones builtin_allowed
  // grants anything to.
  return window_label == identity::kMainWindowLabel || window_label == identity::kPickerWindowLabel;
}

bool is_builtin(std::string_view op) { return contains(kMain, op); }

bool builtin_allowed(std::string_view window_label, std::string_view op) {
  if (window_label == identity::kMainWindowLabel) return contains(kMain, op);
  // Every picker name is also in kMain, so each one passes is_builtin and is registered once for
  // both windows.
  if (window_label == identity::kPickerWindowLabel) return contains(kEvents, op);
  return false;
}

}  // namespace zeyo::bridge
