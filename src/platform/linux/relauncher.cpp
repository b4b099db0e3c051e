/*
 * Starts a shell waiter whose stdin is a pipe held by this process. cat drains the pipe until it
 * closes when this process exits, then exec replaces the shell with the executable and args, with
 * "zeyo-restart" as $0.
 */
#include "platform/linux/relauncher.h"

#include <glib.h>

#include "platform/linux/gobject_ptr.h"

namespace zeyo::linux_platform {

Status WaiterRelauncher::start_after_exit(const std::string& executable,
                                          const std::vector<std::string>& args) {
  std::vector<std::string> argv = {"/bin/sh", "-c", "cat >/dev/null; exec \"$@\" </dev/null", "zeyo-restart",
                                   executable};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> cargv;
  for (auto& a : argv) cargv.push_back(a.data());
  cargv.push_back(nullptr);
  gint writer = -1;
  GErrorPtr err;
  // Fails only when the spawn itself fails; whether the new copy later starts is not checked.
  if (!g_spawn_async_with_pipes(nullptr, cargv.data(), nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, nullptr,
                                &writer, nullptr, nullptr, out(err)))
    return error(message_of(err));
  // `writer` stays open (close-on-exec) until the process ends.
  return Status::success();
}

}  // namespace zeyo::linux_platform
