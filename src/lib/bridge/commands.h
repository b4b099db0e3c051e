// The shell's own commands, open to every page that has the bridge: secure storage and the close-to-tray
// preference. The VK and picker commands are answered here until their windows plug their own in.
#pragma once

#include <atomic>
#include <functional>

#include "lib/bridge/dispatcher.h"
#include "lib/secure_storage.h"

namespace zeyo::bridge {

// Runs a keyring job somewhere that may block and calls `done` back where replies are allowed.
using SecureJob = std::function<zeyo::secure::MaybeSecret(zeyo::secure::Backend&)>;
using SecureRunner = std::function<void(SecureJob job, std::function<void(zeyo::secure::MaybeSecret)> done)>;

void add_shell_commands(Dispatcher& d, std::atomic<bool>& close_to_tray, SecureRunner run_secure);

// Overwrites every string inside a value; used on answers that carried a secret.
void wipe_strings(Json& v);

}  // namespace zeyo::bridge
