/*
 * Registers four bridge commands (updater_check, updater_download, updater_install and
 * updater_close), all sharing one UpdateService built from the options and this build's target.
 * Check, download and install each run on a detached thread through in_background, and their
 * replies return through on_main on the GLib main loop; close runs at once. Download progress goes
 * out as events on a channel the page chooses. The handles given out by check and download are
 * what the later commands take, and read_handle checks their form first.
 */
#include "updates/linux/updater_commands.h"

#include <glib.h>

#include <memory>
#include <regex>
#include <thread>

#include "platform/linux/shell_bridge.h"
#include "updates/service.h"

namespace zeyo::linux_platform {

using zeyo::bridge::invalid_args;
using zeyo::bridge::Json;
using zeyo::bridge::Reply;
using zeyo::bridge::Result;
using zeyo::bridge::Sender;

namespace {

// Replies and events go out on the main loop; the work runs on its own thread.
void on_main(std::function<void()> f) {
  // GLib owns the heap copy of f. The destroy notifier deletes it after the callback has run once,
  // because the callback returns G_SOURCE_REMOVE.
  g_main_context_invoke_full(
      nullptr, G_PRIORITY_DEFAULT,
      [](gpointer data) {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      new std::function<void()>(std::move(f)),
      [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

void in_background(std::function<Result()> job, Reply reply) {
  std::thread([job = std::move(job), reply = std::move(reply)] {
    // Held by shared_ptr, so the main-loop closure stored in a std::function carries a pointer
    // instead of the Result.
    auto result = std::make_shared<Result>(job());
    // The reply always runs on the main loop, never on the worker thread.
    on_main([reply, result] { reply(std::move(*result)); });
  }).detach();
}

std::optional<std::string> read_handle(const Json& args, std::string_view name, std::string_view command,
                                       int& out) {
  const auto it = args.find(name);
  // A handle must be a positive integer that fits an int. Zero, negatives, non-integers, strings
  // and values above INT_MAX all get the invalid-argument text.
  if (it == args.end() || !it->is_number_integer() || it->get<std::int64_t>() <= 0 ||
      it->get<std::int64_t>() > std::numeric_limits<int>::max())
    return invalid_args(name, command, "expected a handle");
  out = it->get<int>();
  return std::nullopt;
}

// Installers are saved under the user's cache directory.
std::string update_folder() { return std::string(g_get_user_cache_dir()) + "/ru.tarnwell.zeyo/updates"; }

}  // namespace

void add_updater_builtins(ShellBridge& bridge, const UpdaterOptions& options) {
  // Every command's closure shares the service, which lives as long as any closure or a running
  // job holds it.
  auto service = std::make_shared<updates::UpdateService>(updates::UpdateService::Config{
      options.feed_url, options.current_version, options.public_key, std::string(updates::kTarget)});
  auto& d = bridge.dispatcher();

  d.add_builtin("updater_check", [service](const Sender&, Json&, Reply reply) {
    in_background(
        [service] {
          auto r = service->check();
          // A null JSON value, meaning no newer offer, still counts as success.
          return r ? Result::of(std::move(*r)) : Result::fail(r.error());
        },
        reply);
  });

  d.add_builtin("updater_download", [service, &bridge](const Sender& s, Json& args, Reply reply) {
    int rid = 0;
    std::string channel;
    if (auto err = read_handle(args, "rid", "updater_download", rid)) return reply(Result::fail(*err));
    if (auto err = zeyo::bridge::read_string(args, "channel", "updater_download", channel))
      return reply(Result::fail(*err));
    // The channel must be the updater-progress- prefix followed by 1 to 64 id characters, so this
    // command cannot emit on any other channel.
    static const std::regex kChannel("updater-progress-[0-9A-Za-z_-]{1,64}");
    if (!std::regex_match(channel, kChannel))
      return reply(
          Result::fail(invalid_args("channel", "updater_download", "expected updater-progress-<id>")));
    // The sender's view is copied now, because s is gone by the time the worker emits.
    const std::string view = s.view;
    // Each event is posted to the main loop. bridge is captured by reference, so it must outlive
    // the detached job.
    auto send = [&bridge, channel, view](Json message) {
      on_main([&bridge, channel, view, message] { bridge.emit(channel, message, view); });
    };
    in_background(
        [service, rid, send] {
          // No stop token is set, so the default std::stop_token never reports a request, and the
          // download runs until it ends or fails.
          updates::FetchProgress progress{[send](std::optional<std::uint64_t> length) {
                                            Json data = Json::object();
                                            if (length) data["contentLength"] = *length;
                                            send({{"event", "Started"}, {"data", data}});
                                          },
                                          [send](std::size_t n) {
                                            send({{"event", "Progress"}, {"data", {{"chunkLength", n}}}});
                                          }};
          auto r = service->download(rid, progress);
          if (!r) return Result::fail(r.error());
          // Finished is sent only after download returns, which is after the signature check and
          // before the reply carrying the file handle.
          send({{"event", "Finished"}});
          return Result::of(*r);
        },
        reply);
  });

  // No installer to start on Linux: the verified package is kept for the user, then the page restarts the
  // app.
  d.add_builtin("updater_install", [service](const Sender&, Json& args, Reply reply) {
    int rid = 0, bytes = 0;
    if (auto err = read_handle(args, "rid", "updater_install", rid)) return reply(Result::fail(*err));
    if (auto err = read_handle(args, "bytesRid", "updater_install", bytes)) return reply(Result::fail(*err));
    in_background(
        [service, rid, bytes] {
          auto r = service->save_installer(rid, bytes, update_folder());
          if (!r) return Result::fail(r.error());
          // The reply carries the path where the installer was saved.
          return Result::of({{"path", r->first.string()},
                             {"kind", r->second.kind == updates::InstallerKind::exe ? "exe" : "msi"}});
        },
        reply);
  });

  d.add_builtin("updater_close", [service](const Sender&, Json& args, Reply reply) {
    int rid = 0;
    if (auto err = read_handle(args, "rid", "updater_close", rid)) return reply(Result::fail(*err));
    // close ignores unknown handles, and the reply succeeds either way.
    service->close(rid);
    reply(Result::of(nullptr));
  });
}

}  // namespace zeyo::linux_platform
