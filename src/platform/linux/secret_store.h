// Secure storage on the Secret Service (libsecret): one item per key in the default collection.
#pragma once

#include <glib.h>

#include <memory>

#include "lib/bridge/commands.h"
#include "lib/secure_storage.h"

namespace zeyo::linux_platform {

// Blocking calls; run them off the UI thread (see SecureWorker).
class SecretStore final : public zeyo::secure::Backend {
 public:
  zeyo::secure::StoreReport read(const zeyo::secure::Identity& id, std::string& value_out) override;
  zeyo::secure::StoreReport write(const zeyo::secure::Identity& id, std::string_view value) override;
  zeyo::secure::StoreReport erase(const zeyo::secure::Identity& id) override;
};

// One worker thread runs keyring jobs in the order they came (a set followed by a get sees the set);
// answers come back on the main context of the thread that created the worker.
class SecureWorker {
 public:
  explicit SecureWorker(std::shared_ptr<zeyo::secure::Backend> backend);
  ~SecureWorker();  // waits for queued jobs
  SecureWorker(const SecureWorker&) = delete;
  SecureWorker& operator=(const SecureWorker&) = delete;

  void run(zeyo::bridge::SecureJob job, std::function<void(zeyo::secure::MaybeSecret)> done);
  zeyo::bridge::SecureRunner runner() {
    return [this](zeyo::bridge::SecureJob job, std::function<void(zeyo::secure::MaybeSecret)> done) {
      run(std::move(job), std::move(done));
    };
  }

 private:
  static void work(gpointer data, gpointer self);
  std::shared_ptr<zeyo::secure::Backend> backend_;
  GMainContext* context_;
  GThreadPool* pool_;
};

}  // namespace zeyo::linux_platform
