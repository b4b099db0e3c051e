/*
 * Registers the four updater commands on the bridge dispatcher; the UpdateService and the option
 * callbacks are shared by the handlers. Each handler checks its arguments on the calling thread
 * and replies at once on bad input. Otherwise it starts a job on the worker, whose result is
 * posted back to the UI thread and passed to the reply. Downloads also stream progress events to
 * the asking view, and installs may pass the saved package to `hand_over` before answering.
 */
#include "updates/commands.h"

#include <limits>
#include <memory>
#include <regex>

namespace zeyo::updates {
namespace {

using bridge::Answer;
using bridge::invalid_args;
using bridge::Json;
using bridge::Reply;
using bridge::Sender;

// Returns an error message when the field is missing, not an integer or outside 1 to INT_MAX; 0
// and 2147483648 are rejected. On success it writes `out` and returns nullopt.
std::optional<std::string> read_handle(const Json& args, std::string_view name, std::string_view command,
                                       int& out) {
  const auto it = args.find(name);
  if (it == args.end() || !it->is_number_integer() || it->get<std::int64_t>() <= 0 ||
      it->get<std::int64_t>() > std::numeric_limits<int>::max())
    return invalid_args(name, command, "expected a handle");
  out = it->get<int>();
  return std::nullopt;
}

// Runs `job` on the worker and answers on the UI thread.
void in_background(UpdateWorker& worker, std::function<Answer(std::stop_token)> job, Reply reply) {
  worker.start([&worker, job = std::move(job), reply = std::move(reply)](std::stop_token stop) {
    // The answer is held in a shared_ptr so that the posted closure can carry it and the reply can
    // move it out on the UI thread.
    auto answer = std::make_shared<Answer>(job(stop));
    worker.post([reply, answer] { reply(std::move(*answer)); });
  });
}

const char* kind_name(InstallerKind kind) {
  switch (kind) {
    case InstallerKind::exe:
      return "exe";
    case InstallerKind::msi:
      return "msi";
    case InstallerKind::deb:
      return "deb";
  }
  // Values outside the listed enumerators are reported as "exe".
  return "exe";
}

}  // namespace

void add_updater_commands(bridge::Dispatcher& d, UpdateWorker& worker, UpdaterOptions options) {
  auto service = std::make_shared<UpdateService>(options.service);
  auto emit = std::make_shared<decltype(options.emit)>(std::move(options.emit));

  d.add_builtin("updater_check", [service, &worker](const Sender&, Json&, Reply reply) {
    in_background(
        worker,
        [service](std::stop_token stop) {
          // The worker's stop token is passed in so the check can be cancelled.
          auto r = service->check(stop);
          return r ? Answer(std::move(*r)) : Answer(error(r.error()));
        },
        std::move(reply));
  });

  d.add_builtin("updater_download", [service, emit, &worker](const Sender& s, Json& args, Reply reply) {
    int rid = 0;
    std::string channel;
    if (auto err = read_handle(args, "rid", "updater_download", rid)) return reply(error(*err));
    if (auto err = bridge::read_string(args, "channel", "updater_download", channel))
      return reply(error(*err));
    // Compiled once. The channel must be the prefix followed by 1 to 64 letters, digits, "_" or
    // "-": "updater-progress-42" matches, but "updater-progress-" does not.
    static const std::regex kChannel("updater-progress-[0-9A-Za-z_-]{1,64}");
    if (!std::regex_match(channel, kChannel))
      return reply(error(invalid_args("channel", "updater_download", "expected updater-progress-<id>")));
    // Each event is posted to the UI thread, and `emit` is checked there at delivery time.
    auto send = [&worker, emit, channel, view = s.view](Json message) {
      worker.post([emit, channel, view, message] {
        if (*emit) (*emit)(channel, message, view);
      });
    };
    in_background(
        worker,
        [service, rid, send](std::stop_token stop) {
          FetchProgress progress{[send](std::optional<std::uint64_t> length) {
                                   Json data = Json::object();
                                   // contentLength is included only when the length is known.
                                   if (length) data["contentLength"] = *length;
                                   send({{"event", "Started"}, {"data", data}});
                                 },
                                 [send](std::size_t n) {
                                   send({{"event", "Progress"}, {"data", {{"chunkLength", n}}}});
                                 },
                                 stop};
          auto r = service->download(rid, progress);
          if (!r) return Answer(error(r.error()));
          // Finished is sent only after a successful download; a failure sends no closing event,
          // only the error reply.
          send({{"event", "Finished"}});
          return Answer(Json(*r));
        },
        std::move(reply));
  });

  auto hand_over = std::make_shared<decltype(options.hand_over)>(std::move(options.hand_over));
  d.add_builtin("updater_install", [service, hand_over, &worker, folder = options.install_folder](
                                       const Sender&, Json& args, Reply reply) {
    int rid = 0, bytes = 0;
    if (auto err = read_handle(args, "rid", "updater_install", rid)) return reply(error(*err));
    if (auto err = read_handle(args, "bytesRid", "updater_install", bytes)) return reply(error(*err));
    // Copies the validated handles, the folder, the service and the reply into the job; the save
    // runs off the UI thread.
    worker.start([=, &worker](std::stop_token stop) {
      auto saved = std::make_shared<decltype(service->save_installer(rid, bytes, folder, stop))>(
          service->save_installer(rid, bytes, folder, stop));
      // Every later step, including the reply, runs on the UI thread.
      worker.post([=] {
        if (!*saved) return reply(error((*saved).error()));
        const auto& [path, installer] = **saved;
        Json answer{{"path", path.string()}, {"kind", kind_name(installer.kind)}};
        // Without a hand-over the page gets the path and kind and installs by itself.
        if (!*hand_over) return reply(std::move(answer));
        // With a hand-over only Debian packages are accepted.
        if (installer.kind != InstallerKind::deb)
          return reply(error("The update is not a package this system can install"));
        (*hand_over)(path, [service, rid, reply, answer](Status handed) mutable {
          if (!handed) return reply(error("The system's package installer did not open: " + handed.error()));
          // Offered again at the next start would be a loop: the running version has not changed yet.
          if (auto noted = service->remember_handed_over(rid); !noted) return reply(error(noted.error()));
          answer["handedOver"] = true;
          reply(std::move(answer));
        });
      });
    });
  });

  d.add_builtin("updater_close", [service](const Sender&, Json& args, Reply reply) {
    int rid = 0;
    if (auto err = read_handle(args, "rid", "updater_close", rid)) return reply(error(*err));
    // Closing answers with a null JSON value.
    service->close(rid);
    reply(Json());
  });
}

}  // namespace zeyo::updates
