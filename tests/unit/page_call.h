// Sends a command to a dispatcher as a page of the given window does, and hands back the answer the
// command gave before returning (commands that answer later give "no answer yet").
#pragma once

#include <string>

#include "lib/bridge/dispatcher.h"

namespace zeyo::bridge {

inline Answer page_call(const Dispatcher& d, const std::string& window, const std::string& cmd,
                        Json args = Json::object(), int view_id = 1, const std::string* key = nullptr) {
  std::string message = Json{{"key", key ? *key : d.key()}, {"cmd", cmd}, {"args", std::move(args)}}.dump();
  Answer out = error("no answer yet");
  d.dispatch(Sender{window, window, view_id}, message, [&out](Answer a) { out = std::move(a); });
  return out;
}

}  // namespace zeyo::bridge
