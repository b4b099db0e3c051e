/*
 * Registers the shell's own commands on a dispatcher: the close-to-tray flag, three keyring
 * commands, and placeholder errors for the site-window commands. The keyring commands read their
 * arguments in the handler and then pass a job to run_secure. They reply from its done callback,
 * where to_answer turns the stored result into an answer. Because the job and the reply run later,
 * everything they use is captured by value.
 */
#include "lib/bridge/commands.h"

#include <memory>

namespace zeyo::bridge {
namespace {

namespace zs = zeyo::secure;

// A failed operation becomes an error. An empty result becomes null. A found secret becomes a JSON
// string moved out of the result.
Answer to_answer(zs::MaybeSecret stored) {
  if (!stored) return error(stored.error());
  if (!*stored) return Json();
  return Json(std::move(**stored));
}

// Secrets travel in shared strings so the job can wipe them whatever thread runs it.
struct SharedSecret {
  std::string text;
  // Runs when the last copy of the shared pointer is destroyed, on whichever thread drops the job,
  // so the secret is wiped after the job is done with it.
  ~SharedSecret() { zs::wipe(text); }
};

}  // namespace

// Recurses into arrays and objects so nested strings are wiped too; numbers, booleans and null are
// left unchanged.
void wipe_strings(Json& v) {
  if (v.is_string()) {
    zs::wipe(v.get_ref<std::string&>());
  } else if (v.is_structured()) {
    for (auto& item : v) wipe_strings(item);
  }
}

void add_shell_commands(Dispatcher& d, std::atomic<bool>& close_to_tray, SecureRunner run_secure) {
  d.add_command("set_close_to_tray", [&close_to_tray](const Sender&, Json& args, Reply reply) {
    bool enabled = false;
    if (auto err = read_bool(args, "enabled", "set_close_to_tray", enabled)) return reply(error(*err));
    close_to_tray.store(enabled);
    reply(Json());
  });

  d.add_command("secure_get", [run_secure](const Sender&, Json& args, Reply reply) {
    std::string key;
    if (auto err = read_string(args, "key", "secure_get", key)) return reply(error(*err));
    // The key is copied into the job because the job may run after this handler has returned.
    run_secure([key](zs::Backend& b) { return zs::get(b, key); },
               [reply](zs::MaybeSecret s) { reply(to_answer(std::move(s))); });
  });

  d.add_command("secure_set", [run_secure](const Sender&, Json& args, Reply reply) {
    std::string key;
    auto value = std::make_shared<SharedSecret>();
    auto err = read_string(args, "key", "secure_set", key);
    // The value is read only when the key was read, so err holds the first failure.
    if (!err) err = read_string(args, "value", "secure_set", value->text);
    // Runs before the error check, so the page's copy of the secret is cleared on failure as well
    // as on success.
    wipe_strings(args);
    if (err) return reply(error(*err));
    run_secure([key, value](zs::Backend& b) { return zs::set(b, key, value->text); },
               [reply](zs::MaybeSecret s) { reply(to_answer(std::move(s))); });
  });

  d.add_command("secure_delete", [run_secure](const Sender&, Json& args, Reply reply) {
    std::string key;
    if (auto err = read_string(args, "key", "secure_delete", key)) return reply(error(*err));
    run_secure([key](zs::Backend& b) { return zs::remove(b, key); },
               [reply](zs::MaybeSecret s) { reply(to_answer(std::move(s))); });
  });

  // A host without the site windows (the Windows one has no web view yet) still answers these plainly; the
  // Linux host's site windows replace the entries with their own.
  for (const char* name : {"vk_session_status", "vk_sign_out", "vk_open_login", "media_picker_open",
                           "media_picker_back", "media_picker_choose", "media_picker_close"}) {
    // Each entry answers with an error naming its command. A later add_command with the same name
    // replaces it, because the table is keyed by name.
    d.add_command(name, [name = std::string(name)](const Sender&, Json&, Reply reply) {
      reply(error("Command " + name + " is not available yet"));
    });
  }
}

}  // namespace zeyo::bridge
