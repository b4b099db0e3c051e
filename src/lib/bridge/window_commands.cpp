// The sender's window and view: what the page may read about them and the few things it may change.
#include <cmath>
#include <memory>

#include "lib/bridge/builtins.h"

namespace zeyo::bridge {
namespace {

using platform::OperableWindow;

Json size_json(platform::PixelSize size) { return {{"width", size.width}, {"height", size.height}}; }

std::string no_window(const Sender& s) { return "Window " + s.window + " not found"; }

}  // namespace

std::string service_failure(const platform::ServiceError& e, std::string_view what_failed) {
  if (e.kind == platform::ServiceError::Kind::kUnreachable)
    return "Could not reach the session bus: " + e.message;
  return std::string(what_failed) + e.message;
}

void add_window_commands(Dispatcher& d, const BuiltinServices& services) {
  platform::WindowOperations& windows = services.windows;
  platform::Taskbar& taskbar = services.taskbar;

  // Window getters share one shape: find the sender's window, answer from it.
  const auto getter = [&d, &windows](std::string name, std::function<Json(OperableWindow&)> read) {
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
  getter("window_scale_factor", [](OperableWindow& w) { return Json(w.scale_factor()); });
  getter("window_theme", [&windows](OperableWindow&) {
    return Json(windows.theme() == platform::Theme::kDark ? "dark" : "light");
  });
  getter("window_inner_size", [](OperableWindow& w) { return size_json(w.inner_size()); });
  getter("window_outer_size", [](OperableWindow& w) { return size_json(w.outer_size()); });
  getter("window_toggle_maximize", [](OperableWindow& w) {
    w.toggle_maximize();
    return Json();
  });

  d.add_builtin("window_request_attention", [&windows, &taskbar](const Sender& s, Json& args, Reply reply) {
    if (!windows.find(s.window)) return reply(error(no_window(s)));
    const auto level = args.find("level");
    std::optional<platform::AttentionLevel> wanted;  // none: take the mark away
    if (level != args.end() && !level->is_null()) {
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
      if (!count->is_number_integer() || count->get<std::int64_t>() < 0)
        return reply(error(invalid_args("count", "window_set_badge_count", "expected a whole number ≥ 0")));
      value = count->get<std::int64_t>();
    }
    if (auto failed = taskbar.set_badge_count(value))
      return reply(error(service_failure(*failed, "Could not set the badge: ")));
    reply(Json());
  });

  // No build has a taskbar overlay yet (Linux has none at all).
  d.add_builtin("window_set_overlay_icon", [](const Sender&, Json&, Reply reply) {
    reply(error("Overlay icons are not supported on this system"));
  });

  d.add_builtin("webview_set_zoom", [&windows](const Sender& s, Json& args, Reply reply) {
    double value = 0;
    if (auto err = read_number(args, "value", "webview_set_zoom", value)) return reply(error(*err));
    if (!std::isfinite(value) || value <= 0)
      return reply(error(invalid_args("value", "webview_set_zoom", "expected a zoom factor above 0")));
    if (!windows.set_zoom(s.view_id, value)) return reply(error("Web view " + s.view + " not found"));
    reply(Json());
  });
}

}  // namespace zeyo::bridge
