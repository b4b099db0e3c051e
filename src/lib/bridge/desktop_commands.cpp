// The application's own facts and the desktop around it: start with the system, links, notifications,
// handing addresses and files to other programs, and restarting.
#include <filesystem>
#include <memory>

#include "lib/bridge/builtins.h"
#include "lib/external_links.h"
#include "lib/identity.h"

namespace zeyo::bridge {
namespace {

// A successful status answers null; a failed one carries its error text.
Answer from_status(const Status& s) { return s ? Answer(Json()) : Answer(error(s.error())); }

}  // namespace

// Skips index 0, the program itself, and keeps only the automation argument, every occurrence, in
// order. For example, {exe, "--x", kAutomationArg} gives {kAutomationArg}.
std::vector<std::string> restart_arguments(const std::vector<std::string>& launch_args) {
  std::vector<std::string> kept;
  for (std::size_t i = 1; i < launch_args.size(); ++i)
    if (launch_args[i] == identity::kAutomationArg) kept.push_back(launch_args[i]);
  return kept;
}

void add_desktop_commands(Dispatcher& d, const BuiltinServices& services) {
  // Copies the services into one shared, immutable object that every handler captures, so the
  // handlers do not depend on the caller's struct staying alive.
  const auto s = std::make_shared<const BuiltinServices>(services);

  d.add_builtin("app_name", [s](const Sender&, Json&, Reply r) { r(Json(s->app_name)); });
  d.add_builtin("app_version", [s](const Sender&, Json&, Reply r) { r(Json(s->app_version)); });

  const auto unavailable = [] { return Answer(error("Start with the system is not available yet")); };
  d.add_builtin("autostart_enable", [s, unavailable](const Sender&, Json&, Reply reply) {
    // A missing autostart service means the system has none, so all three autostart commands give
    // the same error.
    if (!s->autostart) return reply(unavailable());
    reply(from_status(s->autostart->enable(s->executable)));
  });
  d.add_builtin("autostart_disable", [s, unavailable](const Sender&, Json&, Reply reply) {
    if (!s->autostart) return reply(unavailable());
    reply(from_status(s->autostart->disable()));
  });
  d.add_builtin("autostart_is_enabled", [s, unavailable](const Sender&, Json&, Reply reply) {
    if (!s->autostart) return reply(unavailable());
    const auto enabled = s->autostart->is_enabled();
    reply(enabled ? Answer(Json(*enabled)) : Answer(error(enabled.error())));
  });

  d.add_builtin("deep_link_get_current", [s](const Sender&, Json&, Reply reply) {
    // No callback, or a callback with nothing to report, both answer null.
    const auto links = s->deep_link_current ? s->deep_link_current() : std::nullopt;
    reply(links ? Json(*links) : Json());
  });

  // The desktop's notification service needs no permission from the user.
  d.add_builtin("notification_is_permission_granted", [](const Sender&, Json&, Reply r) { r(Json(true)); });
  d.add_builtin("notification_request_permission", [](const Sender&, Json&, Reply r) { r(Json("granted")); });
  d.add_builtin("notification_notify", [s](const Sender&, Json& args, Reply reply) {
    platform::Notification n;
    if (auto err = read_string(args, "title", "notification_notify", n.title)) return reply(error(*err));
    // The body is optional: if it is absent or null, the notification keeps its default body. Any
    // other non-string value is refused.
    if (const auto body = args.find("body"); body != args.end() && !body->is_null()) {
      if (!body->is_string())
        return reply(error(invalid_args("body", "notification_notify", "expected a string")));
      n.body = body->get<std::string>();
    }
    // The answer waits for the notifier's callback, so the page learns whether showing the
    // notification actually failed.
    s->notifier.notify(n, [reply](std::optional<platform::ServiceError> failed) {
      reply(failed ? Answer(error(service_failure(*failed, "Could not show the notification: ")))
                   : Answer(Json()));
    });
  });

  d.add_builtin("opener_open_url", [s](const Sender&, Json& args, Reply reply) {
    std::string url;
    if (auto err = read_string(args, "url", "opener_open_url", url)) return reply(error(*err));
    // Other schemes could start arbitrary local handlers from a page; only web, mail and phone addresses go
    // out.
    if (!may_open_outside(url))
      return reply(error(invalid_args("url", "opener_open_url",
                                      "only http, https, mailto and tel addresses can be opened")));
    s->opener.open_url(url, [reply](Status opened) {
      reply(opened ? Answer(Json()) : Answer(error(open_failure(opened.error()))));
    });
  });

  d.add_builtin("opener_reveal_item", [s](const Sender&, Json& args, Reply reply) {
    std::string path;
    if (auto err = read_string(args, "path", "opener_reveal_item", path)) return reply(error(*err));
    // Relative paths are refused before the filesystem is touched.
    if (!std::filesystem::path(path).is_absolute())
      return reply(error(invalid_args("path", "opener_reveal_item", "expected an absolute path")));
    std::error_code ec;
    // The error_code overload does not throw; a failed check counts as the item not existing.
    if (!std::filesystem::exists(path, ec)) return reply(error("No such file or folder: " + path));
    s->opener.reveal(path, [reply](Status shown) {
      reply(shown ? Answer(Json()) : Answer(error(open_failure(shown.error()))));
    });
  });

  d.add_builtin("process_restart", [s](const Sender&, Json&, Reply reply) {
    // All three are needed: a path to start, a way to quit, and something to start the program
    // again after exit.
    if (s->executable.empty() || !s->quit || !s->relauncher) return reply(error("Restart is not available"));
    if (auto started = s->relauncher->start_after_exit(s->executable, restart_arguments(s->launch_args));
        !started)
      return reply(error("Could not restart: " + started.error()));
    // The reply goes out before quitting, so the page gets its answer. The relaunch was arranged
    // above, before the process ends.
    reply(Json());
    s->quit();
  });
}

}  // namespace zeyo::bridge
