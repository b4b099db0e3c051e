// Where the update operations' blocking work (the feed, the download, saving the installer) runs: off the
// UI thread, one thread per job, with answers sent back to the UI thread. The application owns the worker;
// when it goes it asks every job to stop, waits for them, and answers that reach the UI thread after that
// are dropped.
#pragma once

#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>

namespace zeyo::updates {

class UpdateWorker {
 public:
  // Runs a task on the UI thread at its next turn; callable from any thread.
  using Post = std::function<void(std::function<void()>)>;

  explicit UpdateWorker(Post post);
  ~UpdateWorker();  // stops and joins every job
  UpdateWorker(const UpdateWorker&) = delete;
  UpdateWorker& operator=(const UpdateWorker&) = delete;

  // Runs `job` on a thread of its own; the job checks `stop` between its steps and ends early once asked.
  void start(std::function<void(std::stop_token stop)> job);
  // Sends `task` to the UI thread; it does not run if the worker is gone by then. Callable from any thread.
  void post(std::function<void()> task);

 private:
  struct Job {
    std::jthread thread;
    bool finished = false;  // guarded by the worker's mutex
  };
  void reap_finished();

  Post post_;
  std::shared_ptr<bool> alive_;  // read and cleared on the UI thread only
  std::mutex mutex_;
  std::list<Job> jobs_;
};

}  // namespace zeyo::updates
