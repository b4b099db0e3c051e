// Page → shell requests: key check, the shell's own command table, then permission-checked built-ins.
#pragma once

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "lib/result.h"

namespace zeyo::bridge {

using Json = nlohmann::json;

// Who sent a request; labels come from the shell's own record of the view, never from the page.
struct Sender {
  std::string window;
  std::string view;
  int view_id = 0;
};

// A command's answer: its value (null unless the command answers something) or an error text.
using Answer = zeyo::Result<Json>;
using Reply = std::function<void(Answer)>;
// Arguments are passed mutable so handlers can wipe secrets they hold once used.
using Handler = std::function<void(const Sender&, Json& args, Reply)>;

std::string not_found(std::string_view command);
std::string not_allowed(std::string_view command);
std::string invalid_args(std::string_view arg, std::string_view command, std::string_view reason);

inline constexpr std::string_view kRefused = "Request refused: missing or wrong bridge key";
inline constexpr std::string_view kMalformed = "Request refused: malformed bridge message";

// Argument readers: fill `out` and return nullopt, or return the invalid-argument text.
std::optional<std::string> read_string(const Json& args, std::string_view name, std::string_view command,
                                       std::string& out);
std::optional<std::string> read_bool(const Json& args, std::string_view name, std::string_view command,
                                     bool& out);
std::optional<std::string> read_number(const Json& args, std::string_view name, std::string_view command,
                                       double& out);

class Dispatcher {
 public:
  explicit Dispatcher(std::string key) : key_(std::move(key)) {}

  // The shell's own commands: open to every page that has the bridge.
  void add_command(std::string name, Handler h) { commands_[std::move(name)] = std::move(h); }
  // Built-in operations: only names the permission table knows; checked per window.
  void add_builtin(std::string name, Handler h);

  // `message` is the page's JSON text {key, cmd, args}; it is wiped once parsed.
  void dispatch(const Sender& from, std::string& message, Reply reply) const;
  // Same, for an already parsed message.
  void dispatch(const Sender& from, Json& message, Reply reply) const;

  const std::string& key() const { return key_; }

 private:
  std::string key_;
  std::map<std::string, Handler, std::less<>> commands_;
  std::map<std::string, Handler, std::less<>> builtins_;
};

}  // namespace zeyo::bridge
