// The update commands and the worker they run on: argument checks, answers that come back on the UI thread
// only, and a worker that stops, joins and drops what arrives after it is gone.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <deque>
#include <mutex>

#include "unit/page_call.h"
#include "updates/commands.h"
#include "updates/fetch.h"
#include "updates/worker.h"

namespace zeyo::updates {
namespace {

using bridge::Answer;
using bridge::Json;

// The dispatcher's key; the request built by hand below must carry the same value in its "key"
// field.
const std::string kKey = "0123456789abcdefghij";

// The UI thread's queue: workers post here, the test runs what arrived.
class UiQueue {
 public:
  // The returned function may be called from worker threads. It queues the task under the lock and
  // wakes a run that is waiting.
  UpdateWorker::Post post() {
    return [this](std::function<void()> task) {
      std::lock_guard lock(mutex_);
      tasks_.push_back(std::move(task));
      arrived_.notify_all();
    };
  }
  // Runs what is queued; with `wait`, first waits (up to 30 s) until something is.
  int run(bool wait = false) {
    // Takes the whole queue under the lock but runs the tasks after releasing it. A task that
    // posts again therefore does not deadlock, and its post lands in the next run. Returns how
    // many tasks ran; after a 30 s wait with nothing queued, that is 0.
    std::deque<std::function<void()>> tasks;
    {
      std::unique_lock lock(mutex_);
      if (wait) arrived_.wait_for(lock, std::chrono::seconds(30), [&] { return !tasks_.empty(); });
      tasks.swap(tasks_);
    }
    for (auto& t : tasks) t();
    return int(tasks.size());
  }

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::deque<std::function<void()>> tasks_;
};

// A loopback server that takes connections and never answers.
struct SilentServer {
  // Port 0 in the zeroed address lets the system choose a free loopback port, which getsockname
  // reads back. Connections are accepted by the kernel but never read, so a request stalls. On any
  // failure `url` stays empty, which the test checks first.
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  std::string url;
  SilentServer() {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof a;
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), size) != 0 || listen(fd, 4) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size) != 0)
      return;
    url = "http://127.0.0.1:" + std::to_string(ntohs(a.sin_port)) + "/zeyo-win/latest.json";
  }
  ~SilentServer() { close(fd); }
};

Answer call(const bridge::Dispatcher& d, const std::string& cmd, Json args) {
  // Calls the command as the page "main" through the shared page_call helper.
  return bridge::page_call(d, "main", cmd, std::move(args));
}

}  // namespace

TEST(UpdaterCommands, ArgumentErrorsAnswerAtOnceAndStartNoWork) {
  UiQueue ui;
  bridge::Dispatcher d(kKey);
  {
    // The worker lives in an inner scope, so it is destroyed before ui.run checks that nothing was
    // posted.
    UpdateWorker worker(ui.post());
    add_updater_commands(d, worker, {{"http://127.0.0.1:9/latest.json", "0.1.51", ""}, "/nonexistent", {}});
    const std::string handle = "expected a handle";
    // `rid` must be a positive whole number that fits in 32 signed bits: 0, -3, "1", 1.5 and
    // 2147483648 (one past the largest) are refused. The channel must be "updater-progress-"
    // followed by a non-empty id without spaces, of at most 64 characters; 65 is refused.
    struct Case {
      std::string cmd;
      Json args;
      std::string error;
    } cases[] = {
        {"updater_download",
         {{"channel", "updater-progress-1"}},
         "invalid args `rid` for command `updater_download`: " + handle},
        {"updater_download",
         {{"rid", 0}, {"channel", "updater-progress-1"}},
         "invalid args `rid` for command `updater_download`: " + handle},
        {"updater_download",
         {{"rid", -3}, {"channel", "updater-progress-1"}},
         "invalid args `rid` for command `updater_download`: " + handle},
        {"updater_download",
         {{"rid", "1"}, {"channel", "updater-progress-1"}},
         "invalid args `rid` for command `updater_download`: " + handle},
        {"updater_download",
         {{"rid", 1.5}, {"channel", "updater-progress-1"}},
         "invalid args `rid` for command `updater_download`: " + handle},
        {"updater_download",
         {{"rid", 2147483648LL}, {"channel", "updater-progress-1"}},
         "invalid args `rid` for command `updater_download`: " + handle},
        {"updater_download",
         {{"rid", 1}},
         "invalid args `channel` for command `updater_download`: the argument is missing"},
        {"updater_download",
         {{"rid", 1}, {"channel", "media-picked"}},
         "invalid args `channel` for command `updater_download`: expected updater-progress-<id>"},
        {"updater_download",
         {{"rid", 1}, {"channel", "updater-progress-"}},
         "invalid args `channel` for command `updater_download`: expected updater-progress-<id>"},
        {"updater_download",
         {{"rid", 1}, {"channel", "updater-progress-a b"}},
         "invalid args `channel` for command `updater_download`: expected updater-progress-<id>"},
        {"updater_download",
         {{"rid", 1}, {"channel", "updater-progress-" + std::string(65, 'a')}},
         "invalid args `channel` for command `updater_download`: expected updater-progress-<id>"},
        {"updater_install", {{"bytesRid", 2}}, "invalid args `rid` for command `updater_install`: " + handle},
        {"updater_install", {{"rid", 1}}, "invalid args `bytesRid` for command `updater_install`: " + handle},
        {"updater_install",
         {{"rid", 1}, {"bytesRid", -2}},
         "invalid args `bytesRid` for command `updater_install`: " + handle},
        {"updater_close", Json::object(), "invalid args `rid` for command `updater_close`: " + handle},
    };
    for (const auto& c : cases)
      EXPECT_EQ(call(d, c.cmd, c.args).error(), c.error) << c.cmd << " " << c.args.dump();
    // Closing a handle that was never handed out still succeeds.
    EXPECT_TRUE(call(d, "updater_close", {{"rid", 4}}).ok()) << "an unknown handle is let go quietly";
  }
  EXPECT_EQ(ui.run(), 0) << "no job ran, so nothing came back";
}

TEST(UpdaterCommands, WorkRunsOffTheUiThreadAndItsAnswerComesBackThroughIt) {
  UiQueue ui;
  UpdateWorker worker(ui.post());
  bridge::Dispatcher d(kKey);
  // Nothing listens on the discard port of the loopback address: the check fails fast.
  add_updater_commands(d, worker, {{"http://127.0.0.1:9/latest.json", "0.1.51", ""}, "/nonexistent", {}});
  std::optional<Answer> answer;
  std::string check = Json{{"key", kKey}, {"cmd", "updater_check"}, {"args", Json::object()}}.dump();
  // Dispatches by hand rather than through call, so the test can see that the answer callback has
  // not yet run when dispatch returns.
  d.dispatch(bridge::Sender{"main", "main", 1}, check, [&answer](Answer a) { answer = std::move(a); });
  EXPECT_FALSE(answer) << "the answer waits for the UI thread";
  // Blocks until the worker posts the check's answer; exactly one task arrives.
  EXPECT_EQ(ui.run(/*wait=*/true), 1);
  ASSERT_TRUE(answer);
  // Port 9 on loopback refuses the connection, so the check fails quickly with this prefix instead
  // of waiting on a timeout.
  EXPECT_EQ(answer->error().rfind("Download request failed: ", 0), 0u) << answer->error();
}

TEST(UpdateWorker, GoingAwayStopsAndJoinsItsJobsAndDropsTheirAnswers) {
  UiQueue ui;
  // The two flags touched by the job thread are atomic. The answered flags are written only by UI
  // tasks, which run on this thread.
  std::atomic<bool> started = false, saw_stop = false;
  bool answered_early = false, answered_late = false;
  {
    UpdateWorker worker(ui.post());
    // The job spins until the worker's destructor requests a stop, then posts once more after the
    // stop.
    worker.start([&](std::stop_token stop) {
      started = true;
      while (!stop.stop_requested()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      saw_stop = true;
      worker.post([&] { answered_late = true; });
    });
    while (!started) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Posted while the worker still lives, but run only after it is gone.
    worker.post([&] { answered_early = true; });
  }
  EXPECT_TRUE(saw_stop) << "the job had ended when the worker was gone";
  // Both posts did reach the UI queue. When run after the worker's end, they do nothing, which the
  // two checks below confirm.
  EXPECT_EQ(ui.run(), 2);
  EXPECT_FALSE(answered_early);
  EXPECT_FALSE(answered_late);

  // While the worker lives, what it posts runs; finished jobs make room for new ones.
  UpdateWorker worker(ui.post());
  int answers = 0;
  for (int i = 0; i < 3; ++i) {
    // Each round waits for the job's answer before starting the next one, so three jobs run one
    // after another on the same worker.
    worker.start([&](std::stop_token) { worker.post([&] { ++answers; }); });
    ui.run(/*wait=*/true);
  }
  EXPECT_EQ(answers, 3);
}

TEST(Fetch, AStopRequestEndsATransferThatNeverAnswers) {
  SilentServer server;
  ASSERT_FALSE(server.url.empty());
  std::stop_source stop;
  // Requests the stop after 200 ms, while http_get is blocked waiting for the silent server's
  // reply.
  std::jthread stopper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    stop.request_stop();
  });
  // The stop token goes in the options' third field; the transfer must end with kStopped instead
  // of a network error.
  const auto got = http_get(server.url, "application/json", {{}, {}, stop.get_token()});
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error(), kStopped) << "without the stop it would wait a minute for a stalled answer";
  // Asked before it starts, nothing is fetched at all.
  EXPECT_EQ(http_get(server.url, "application/json", {{}, {}, stop.get_token()}).error(), kStopped);
}

}  // namespace zeyo::updates
