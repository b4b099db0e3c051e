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
    auto answer = std::make_shared<Answer>(job(stop));
    worker.post([reply, answer] { reply(std::move(*answer)); });
  });
}

const char* kind_name(InstallerKind kind) { return kind == InstallerKind::exe ? "exe" : "msi"; }

}  // namespace

void add_updater_commands(bridge::Dispatcher& d, UpdateWorker& worker, UpdaterOptions options) {
  auto service = std::make_shared<UpdateService>(options.service);
  auto emit = std::make_shared<decltype(options.emit)>(std::move(options.emit));

  d.add_builtin("updater_check", [service, &worker](const Sender&, Json&, Reply reply) {
    in_background(
        worker,
        [service](std::stop_token stop) {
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
    static const std::regex kChannel("updater-progress-[0-9A-Za-z_-]{1,64}");
    if (!std::regex_match(channel, kChannel))
      return reply(error(invalid_args("channel", "updater_download", "expected updater-progress-<id>")));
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
                                   if (length) data["contentLength"] = *length;
                                   send({{"event", "Started"}, {"data", data}});
                                 },
                                 [send](std::size_t n) {
                                   send({{"event", "Progress"}, {"data", {{"chunkLength", n}}}});
                                 },
                                 stop};
          auto r = service->download(rid, progress);
          if (!r) return Answer(error(r.error()));
          send({{"event", "Finished"}});
          return Answer(Json(*r));
        },
        std::move(reply));
  });

  d.add_builtin("updater_install",
                [service, &worker, folder = options.install_folder](const Sender&, Json& args, Reply reply) {
                  int rid = 0, bytes = 0;
                  if (auto err = read_handle(args, "rid", "updater_install", rid)) return reply(error(*err));
                  if (auto err = read_handle(args, "bytesRid", "updater_install", bytes))
                    return reply(error(*err));
                  in_background(
                      worker,
                      [service, rid, bytes, folder](std::stop_token stop) {
                        auto r = service->save_installer(rid, bytes, folder, stop);
                        if (!r) return Answer(error(r.error()));
                        return Answer(Json{{"path", r->first.string()}, {"kind", kind_name(r->second.kind)}});
                      },
                      std::move(reply));
                });

  d.add_builtin("updater_close", [service](const Sender&, Json& args, Reply reply) {
    int rid = 0;
    if (auto err = read_handle(args, "rid", "updater_close", rid)) return reply(error(*err));
    service->close(rid);
    reply(Json());
  });
}

}  // namespace zeyo::updates
