/*
 * Turns a page's message into a handler call. It parses and wipes the text, checks the bridge key,
 * and reads cmd and args. It then looks the name up first among the shell's own commands, and only
 * then among the permission-checked built-ins. The argument readers share find_arg, so a missing
 * argument, a null one and a non-object args all give the same "missing" text. A wrong type names
 * what was expected and what arrived.
 */
#include "lib/bridge/dispatcher.h"

#include <stdexcept>

#include "lib/bridge/key.h"
#include "lib/bridge/permissions.h"
#include "lib/secure_storage.h"

namespace zeyo::bridge {
namespace {

std::string_view type_name(const Json& v) {
  switch (v.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return "a boolean";
    case Json::value_t::string:
      return "a string";
    case Json::value_t::array:
      return "an array";
    case Json::value_t::object:
      return "an object";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
      return "a number";
    default:
      return "an unknown value";
  }
}

// Finds the argument or explains why it is unusable.
std::optional<std::string> find_arg(const Json& args, std::string_view name, std::string_view command,
                                    const Json*& out) {
  // find is only called on objects; any other args value counts as having no arguments.
  auto it = args.is_object() ? args.find(name) : args.end();
  // A null argument is treated exactly like an absent one.
  if (!args.is_object() || it == args.end() || it->is_null())
    return invalid_args(name, command, "the argument is missing");
  out = &*it;
  return std::nullopt;
}

std::string wrong_type(std::string_view expected, const Json& got) {
  return "expected " + std::string(expected) + ", got " + std::string(type_name(got));
}

}  // namespace

std::string not_found(std::string_view command) { return "Command " + std::string(command) + " not found"; }

std::string not_allowed(std::string_view command) {
  return "Command " + std::string(command) + " not allowed by ACL";
}

std::string invalid_args(std::string_view arg, std::string_view command, std::string_view reason) {
  return "invalid args `" + std::string(arg) + "` for command `" + std::string(command) +
         "`: " + std::string(reason);
}

std::optional<std::string> read_string(const Json& args, std::string_view name, std::string_view command,
                                       std::string& out) {
  const Json* v = nullptr;
  if (auto err = find_arg(args, name, command, v)) return err;
  if (!v->is_string()) return invalid_args(name, command, wrong_type("a string", *v));
  out = v->get<std::string>();
  return std::nullopt;
}

std::optional<std::string> read_bool(const Json& args, std::string_view name, std::string_view command,
                                     bool& out) {
  const Json* v = nullptr;
  if (auto err = find_arg(args, name, command, v)) return err;
  if (!v->is_boolean()) return invalid_args(name, command, wrong_type("a boolean", *v));
  out = v->get<bool>();
  return std::nullopt;
}

std::optional<std::string> read_number(const Json& args, std::string_view name, std::string_view command,
                                       double& out) {
  const Json* v = nullptr;
  if (auto err = find_arg(args, name, command, v)) return err;
  if (!v->is_number()) return invalid_args(name, command, wrong_type("a number", *v));
  // get<double> also converts integer values, so 2 and 2.5 are both accepted.
  out = v->get<double>();
  return std::nullopt;
}

void Dispatcher::add_builtin(std::string name, Handler h) {
  // Throws for names missing from the permission table, so a mistyped name fails at registration
  // instead of leaving a handler that could never be reached.
  if (!is_builtin(name)) throw std::logic_error("not a built-in operation: " + name);
  builtins_[std::move(name)] = std::move(h);
}

void Dispatcher::dispatch(const Sender& from, std::string& message, Reply reply) const {
  // With exceptions off, text that is not valid JSON parses to a discarded value. That value is
  // not an object, so it gets kMalformed below.
  Json parsed = Json::parse(message, nullptr, /*allow_exceptions=*/false);
  // The raw text is wiped as soon as it has been parsed, since it may hold a secret argument.
  zeyo::secure::wipe(message);
  dispatch(from, parsed, std::move(reply));
}

void Dispatcher::dispatch(const Sender& from, Json& message, Reply reply) const {
  if (!message.is_object()) return reply(error(std::string(kMalformed)));
  const auto key = message.find("key");
  // The key is checked before the command name is read, so a request with a wrong key learns
  // nothing about which commands exist.
  if (key == message.end() || !key->is_string() || !key_matches(key_, key->get_ref<const std::string&>()))
    return reply(error(std::string(kRefused)));
  const auto cmd = message.find("cmd");
  if (cmd == message.end() || !cmd->is_string()) return reply(error(std::string(kMalformed)));
  const std::string name = cmd->get<std::string>();

  auto args_it = message.find("args");
  Json empty = Json::object();
  // Missing or null args become an empty object, so every handler receives an object.
  Json& args = args_it == message.end() || args_it->is_null() ? empty : *args_it;
  if (!args.is_object()) return reply(error(invalid_args("args", name, wrong_type("an object", args))));

  // Shell commands are tried first and skip the permission table, so a name registered in both
  // tables reaches the shell command.
  if (auto it = commands_.find(name); it != commands_.end()) return it->second(from, args, std::move(reply));
  if (!is_builtin(name)) return reply(error(not_found(name)));
  if (!builtin_allowed(from.window, name)) return reply(error(not_allowed(name)));
  // A name can be allowed for the window but have no registered handler; that falls through to the
  // not-available error.
  if (auto it = builtins_.find(name); it != builtins_.end()) return it->second(from, args, std::move(reply));
  reply(error("Command " + name + " is not available in this build"));
}

}  // namespace zeyo::bridge
