/*
 * Runs each job on its own jthread, kept as an entry in a list under the mutex. The entry marks
 * itself finished when the job returns, and the next start() joins and removes finished entries.
 * post() wraps tasks so they are skipped once the worker has been destroyed.
 */
#include "updates/worker.h"

namespace zeyo::updates {

UpdateWorker::UpdateWorker(Post post) : post_(std::move(post)), alive_(std::make_shared<bool>(true)) {}

UpdateWorker::~UpdateWorker() {
  *alive_ = false;
  // The list is swapped out under the lock and destroyed outside it. Each thread takes the mutex
  // as its last step, so joining while holding the lock could deadlock.
  std::list<Job> jobs;
  {
    std::lock_guard lock(mutex_);
    jobs.swap(jobs_);
  }
  // All are asked first, so they wind down together; each jthread joins as the list goes.
  for (auto& job : jobs) job.thread.request_stop();
}

void UpdateWorker::start(std::function<void(std::stop_token)> job) {
  std::lock_guard lock(mutex_);
  reap_finished();
  Job& slot = jobs_.emplace_back();
  // Taking &slot is sound because std::list never moves its elements. A swap into the destructor's
  // local list also keeps the reference valid.
  slot.thread = std::jthread([this, &slot, job = std::move(job)](std::stop_token stop) {
    job(stop);
    std::lock_guard finished(mutex_);
    slot.finished = true;
  });
}

void UpdateWorker::post(std::function<void()> task) {
  post_([alive = alive_, task = std::move(task)] {
    if (*alive) task();
  });
}

void UpdateWorker::reap_finished() {
  for (auto it = jobs_.begin(); it != jobs_.end();) {
    if (!it->finished) {
      ++it;
      continue;
    }
    it->thread.join();
    it = jobs_.erase(it);
  }
}

}  // namespace zeyo::updates
