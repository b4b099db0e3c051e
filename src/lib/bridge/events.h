// Shell → page events: which views listen to what, and delivery to all or to one label.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "lib/bridge/dispatcher.h"

namespace zeyo::bridge {

// Event names: letters, digits and - / : _ (so "deep-link://new-url" passes), at most 128 characters.
bool valid_event_name(std::string_view name);

class EventRouter {
 public:
  using Deliver = std::function<void(const std::string& event, const Json& payload)>;

  int add_view(std::string window, std::string view, Deliver deliver);
  void remove_view(int id);
  // A new document in the view: its old listeners are gone.
  void reset_view(int id);
  void listen(int id, const std::string& event);
  void unlisten(int id, const std::string& event);
  // Target: a window or view label; none means every view. Returns how many views received it.
  int emit(const std::string& event, const Json& payload, const std::optional<std::string>& target = {});

 private:
  struct View {
    std::string window, view;
    Deliver deliver;
    std::set<std::string> events;
  };
  std::map<int, View> views_;
  int next_id_ = 1;
};

// Registers event_emit, event_emit_to, event_listen and event_unlisten on the dispatcher.
void add_event_operations(Dispatcher& d, EventRouter& router);

}  // namespace zeyo::bridge
