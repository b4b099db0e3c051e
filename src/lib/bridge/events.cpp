/*
 * Keeps a listener set for each view under an id the router hands out, and delivers an event only
 * to the views listening for it. add_event_operations exposes listening, unlistening and emitting
 * as built-ins keyed by the sender's view_id. A view must therefore be added before its page's
 * listen calls take effect, and reset_view must follow a new document so that names from the old
 * page stop matching.
 */
#include "lib/bridge/events.h"

namespace zeyo::bridge {

bool valid_event_name(std::string_view name) {
  // Empty names and names longer than 128 characters are refused before any character is checked.
  if (name.empty() || name.size() > 128) return false;
  for (char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                    c == '/' || c == ':' || c == '_';
    if (!ok) return false;
  }
  return true;
}

int EventRouter::add_view(std::string window, std::string view, Deliver deliver) {
  // Ids start at 1, so Sender's default view_id of 0 never names a view, and listen or unlisten
  // calls with it do nothing.
  const int id = next_id_++;
  views_[id] = View{std::move(window), std::move(view), std::move(deliver), {}};
  return id;
}

void EventRouter::remove_view(int id) { views_.erase(id); }

void EventRouter::reset_view(int id) {
  if (auto it = views_.find(id); it != views_.end()) it->second.events.clear();
}

void EventRouter::listen(int id, const std::string& event) {
  // Unknown ids are ignored. A set is used, so listening twice to the same name has the same
  // effect as listening once.
  if (auto it = views_.find(id); it != views_.end()) it->second.events.insert(event);
}

void EventRouter::unlisten(int id, const std::string& event) {
  if (auto it = views_.find(id); it != views_.end()) it->second.events.erase(event);
}

int EventRouter::emit(const std::string& event, const Json& payload,
                      const std::optional<std::string>& target) {
  // Copy the deliverers first: a delivery may add or remove views.
  std::vector<Deliver> out;
  for (const auto& [id, v] : views_) {
    // The target matches either label. For example, target "main" reaches every view in the window
    // labelled "main", plus any view labelled "main".
    if (target && *target != v.window && *target != v.view) continue;
    if (v.events.count(event)) out.push_back(v.deliver);
  }
  // Delivery happens only after the loop, so a deliverer that adds or removes views cannot disturb
  // the iteration over views_.
  for (auto& d : out) d(event, payload);
  // Counts the listening views that were called, whatever each deliverer did with the event.
  return int(out.size());
}

namespace {

std::optional<std::string> read_event(const Json& args, std::string_view command, std::string& out) {
  if (auto err = read_string(args, "event", command, out)) return err;
  if (!valid_event_name(out))
    return invalid_args("event", command, "event names use letters, digits and - / : _ only");
  return std::nullopt;
}

}  // namespace

void add_event_operations(Dispatcher& d, EventRouter& router) {
  d.add_builtin("event_listen", [&router](const Sender& s, Json& args, Reply reply) {
    std::string event;
    if (auto err = read_event(args, "event_listen", event)) return reply(error(*err));
    router.listen(s.view_id, event);
    reply(Json());
  });
  d.add_builtin("event_unlisten", [&router](const Sender& s, Json& args, Reply reply) {
    std::string event;
    if (auto err = read_event(args, "event_unlisten", event)) return reply(error(*err));
    router.unlisten(s.view_id, event);
    reply(Json());
  });
  d.add_builtin("event_emit", [&router](const Sender&, Json& args, Reply reply) {
    std::string event;
    if (auto err = read_event(args, "event_emit", event)) return reply(error(*err));
    // An absent payload is sent as null. The receiver count is discarded, so the page gets null
    // whether or not anyone heard the event.
    router.emit(event, args.value("payload", Json()));
    reply(Json());
  });
  d.add_builtin("event_emit_to", [&router](const Sender&, Json& args, Reply reply) {
    std::string event, target;
    if (auto err = read_event(args, "event_emit_to", event)) return reply(error(*err));
    // The event name is checked before the target, so a request with both wrong reports only the
    // event.
    if (auto err = read_string(args, "target", "event_emit_to", target)) return reply(error(*err));
    router.emit(event, args.value("payload", Json()), target);
    reply(Json());
  });
}

}  // namespace zeyo::bridge
