// The sender's window and view: what the page may read about them and the few things it may change.
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "lib/bridge/builtins.h"

namespace zeyo::bridge {
namespace {

using platform::OperableWindow;

// Both size and position become small objects with named fields rather than arrays.
Json size_json(platform::PixelSize size) { return {{"width", size.width}, {"height", size.height}}; }
Json position_json(platform::PixelPosition p) { return {{"x", p.x}, {"y", p.y}}; }
Json monitor_json(const platform::Monitor& m) {
  return {{"name", m.name},
          {"position", position_json(m.position)},
          {"size", size_json(m.size)},
          {"scale_factor", m.scale_factor}};
}
// Maps an empty optional to JSON null and otherwise converts the value with to_json.
template <typename T, typename F>
Json or_null(const std::optional<T>& value, F to_json) {
  return value ? to_json(*value) : Json();
}

// A PNG's bytes as the page sends them: an array of numbers 0–255, at most 1 MiB.
std::optional<std::string> read_bytes(const Json& args, std::string_view name, std::string_view command,
                                      std::vector<unsigned char>& out) {
  const auto it = args.find(name);
  constexpr std::size_t kMaxBytes = 1 << 20;
  // The length is checked before the loop, so an oversized array is refused without scanning it; 1
  // << 20 is 1048576, the limit named in the message.
  if (it == args.end() || !it->is_array() || it->empty() || it->size() > kMaxBytes)
    return invalid_args(name, command, "expected an array of 1 to 1048576 bytes or null");
  out.reserve(it->size());
  for (const auto& b : *it) {
    // The range is checked on a 64-bit value before narrowing to int, so 256 or -1 is refused
    // instead of wrapping.
    if (!b.is_number_integer() || b.get<std::int64_t>() < 0 || b.get<std::int64_t>() > 255)
      return invalid_args(name, command, "expected an array of 1 to 1048576 bytes or null");
    out.push_back(static_cast<unsigned char>(b.get<int>()));
  }
  return std::nullopt;
}

std::string no_window(const Sender& s) { return "Window " + s.window + " not found"; }

}  // namespace

std::string service_failure(const platform::ServiceError& e, std::string_view what_failed) {
  // A bus that cannot be reached gets its own prefix, and what_failed is ignored in that case.
  if (e.kind == platform::ServiceError::Kind::kUnreachable)
    return "Could not reach the session bus: " + e.message;
  return std::string(what_failed) + e.message;
}

void add_window_commands(Dispatcher& d, const BuiltinServices& services) {
  // Handlers capture these by reference, so the window and taskbar objects must outlive the
  // dispatcher.
  platform::WindowOperations& windows = services.windows;
  platform::Taskbar& taskbar = services.taskbar;

  // Window getters share one shape: find the sender's window, answer from it.
  const auto getter = [&d, &windows](std::string name, std::function<Json(OperableWindow&)> read) {
    // The window is looked up by the sender's label on every call, so a window that has since
    // closed answers "not found" rather than using a stale object.
    d.add_builtin(name, [&windows, read](const Sender& s, Json&, Reply reply) {
      const auto w = windows.find(s.window);
      if (!w) return reply(error(no_window(s)));
      reply(read(*w));
    });
  };
  getter("window_title", [](OperableWindow& w) { return Json(w.title()); });
  getter("window_is_visible", [](OperableWindow& w) { return Json(w.is_visible()); });
  getter("window_is_minimized", [](OperableWindow& w) { return Json(w.is_minimized()); });
  getter("window_is_maximized", [](OperableWindow& w) { return Json(w.is_maximized()); });
  getter("window_is_focused", [](OperableWindow& w) { return Json(w.is_focused()); });
  getter("window_scale_factor", [](OperableWindow& w) { return Json(w.fractional_scale_factor()); });
  // The theme, monitors and cursor come from the window service, not the sender's window, but the
  // sender's window must still exist.
  getter("window_theme", [&windows](OperableWindow&) {
    return Json(windows.theme() == platform::Theme::kDark ? "dark" : "light");
  });
  getter("window_inner_size", [](OperableWindow& w) { return size_json(w.inner_size()); });
  getter("window_outer_size", [](OperableWindow& w) { return size_json(w.outer_size()); });
  // Null where the system does not say (a Wayland window does not know where it is).
  getter("window_inner_position",
         [](OperableWindow& w) { return or_null(w.inner_position(), position_json); });
  getter("window_outer_position",
         [](OperableWindow& w) { return or_null(w.outer_position(), position_json); });
  getter("window_current_monitor",
         [](OperableWindow& w) { return or_null(w.current_monitor(), monitor_json); });
  getter("window_primary_monitor",
         [&windows](OperableWindow&) { return or_null(windows.primary_monitor(), monitor_json); });
  getter("window_available_monitors", [&windows](OperableWindow&) {
    Json all = Json::array();
    for (const auto& m : windows.available_monitors()) all.push_back(monitor_json(m));
    return all;
  });
  getter("window_cursor_position",
         [&windows](OperableWindow&) { return or_null(windows.cursor_position(), position_json); });
  // Uses the getter shape for an action: it toggles the window and answers null.
  getter("window_toggle_maximize", [](OperableWindow& w) {
    w.toggle_maximize();
    return Json();
  });

  d.add_builtin("window_request_attention", [&windows, &taskbar](const Sender& s, Json& args, Reply reply) {
    // The window is checked before the level is read, so a missing window is reported even when
    // the level is also invalid.
    if (!windows.find(s.window)) return reply(error(no_window(s)));
    const auto level = args.find("level");
    std::optional<platform::AttentionLevel> wanted;  // none: take the mark away
    if (level != args.end() && !level->is_null()) {
      // The comparison is against string literals, so a non-string level matches neither and gets
      // the error. An absent or null level clears the mark.
      if (*level == "informational")
        wanted = platform::AttentionLevel::kInformational;
      else if (*level == "critical")
        wanted = platform::AttentionLevel::kCritical;
      else
        return reply(error(invalid_args("level", "window_request_attention",
                                        "expected \"informational\", \"critical\" or null")));
    }
    taskbar.request_attention(s.window, wanted);
    reply(Json());
  });

  d.add_builtin("window_set_badge_count", [&taskbar](const Sender&, Json& args, Reply reply) {
    const auto count = args.find("count");
    std::optional<std::int64_t> value;
    if (count != args.end() && !count->is_null()) {
      // 3 is accepted; -1 and 2.5 are refused. An absent or null count clears the badge.
      if (!count->is_number_integer() || count->get<std::int64_t>() < 0)
        return reply(error(invalid_args("count", "window_set_badge_count", "expected a whole number ≥ 0")));
      value = count->get<std::int64_t>();
    }
    if (auto failed = taskbar.set_badge_count(value))
      return reply(error(service_failure(*failed, "Could not set the badge: ")));
    reply(Json());
  });

  d.add_builtin("window_set_overlay_icon", [&windows, &taskbar](const Sender& s, Json& args, Reply reply) {
    std::optional<std::vector<unsigned char>> png;  // none: take the overlay away
    if (const auto icon = args.find("icon"); icon != args.end() && !icon->is_null()) {
      png.emplace();
      // The icon is validated before the window is looked up, so bad bytes are reported even when
      // the window is gone.
      if (auto err = read_bytes(args, "icon", "window_set_overlay_icon", *png)) return reply(error(*err));
    }
    if (!windows.find(s.window)) return reply(error(no_window(s)));
    const auto failed = taskbar.set_overlay_icon(s.window, std::move(png));
    // An unsupported system gets a fixed message instead of the service's own text.
    if (failed && failed->kind == platform::ServiceError::Kind::kUnsupported)
      return reply(error("Overlay icons are not supported on this system"));
    if (failed) return reply(error(service_failure(*failed, "Could not set the overlay icon: ")));
    reply(Json());
  });

  // Open to every page with the bridge, like the shell's own commands: any view may be about to play.
  d.add_command("prepare_video_drawing", [&windows](const Sender&, Json&, Reply reply) {
    // Registered with add_command, so no permission check applies and any page with the bridge may
    // call it.
    windows.prepare_video_drawing();
    reply(Json());
  });

  d.add_builtin("webview_set_zoom", [&windows](const Sender& s, Json& args, Reply reply) {
    double value = 0;
    if (auto err = read_number(args, "value", "webview_set_zoom", value)) return reply(error(*err));
    // isfinite is needed because NaN <= 0 is false; this check refuses NaN, infinity, zero and
    // negatives.
    if (!std::isfinite(value) || value <= 0)
      return reply(error(invalid_args("value", "webview_set_zoom", "expected a zoom factor above 0")));
    // Zoom applies to the sender's view, looked up by view_id, not to its whole window.
    if (!windows.set_zoom(s.view_id, value)) return reply(error("Web view " + s.view + " not found"));
    reply(Json());
  });
}

}  // namespace zeyo::bridge
