// The shell's update service: feed check, verified download, and the package ready to hand over.
// Handles are small numbers the page holds; the verified files stay here. Safe to call from worker threads.
#pragma once

#include <filesystem>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "lib/result.h"
#include "updates/feed.h"
#include "updates/fetch.h"
#include "updates/package.h"

namespace zeyo::updates {

// Without a size in the feed, no update may be larger than this.
inline constexpr std::uint64_t kMaxUpdateBytes = 512ull << 20;

class UpdateService {
 public:
  struct Config {
    std::string feed_url;
    std::string current_version;
    std::string public_key;  // base64 of the minisign public-key file; empty: nothing can be verified
    std::string target = std::string(kTarget);
    // Downloads are streamed here (created private); it also remembers which version was handed over.
    std::filesystem::path folder;
    // `max_bytes` is the ceiling used when the feed declares no size.
    FetchLimits limits{kMaxUpdateBytes, std::chrono::minutes(30), std::chrono::seconds(60)};
  };
  explicit UpdateService(Config config) : config_(std::move(config)) {}
  ~UpdateService();
  UpdateService(const UpdateService&) = delete;
  UpdateService& operator=(const UpdateService&) = delete;
  UpdateService(UpdateService&&) = delete;

  // Null when nothing newer is offered (or this very version was handed to the system's installer while
  // the running version stayed the same), else {rid, version, currentVersion, date, body, rawJson}.
  Result<nlohmann::json> check(std::stop_token stop = {});
  // Downloads into a file and verifies the signature; answers the verified file's handle. Nothing unverified
  // is ever kept. A stop request (progress.stop) ends it between steps and inside the transfer.
  Result<int> download(int update, const FetchProgress& progress);
  // The verified installer written into `folder` (created private); answers its path and kind.
  Result<std::pair<std::filesystem::path, Installer>> save_installer(int update, int bytes,
                                                                     const std::filesystem::path& folder,
                                                                     std::stop_token stop = {});
  // Notes that `update`'s version went to the system's installer, so later checks of this same running
  // version do not offer it again.
  Status remember_handed_over(int update);
  // Releases a handle of either kind; unknown handles are ignored.
  void close(int handle);

 private:
  bool handed_over(const std::string& version) const;

  Config config_;
  std::mutex mutex_;
  int next_ = 1;
  std::map<int, Offer> updates_;
  std::map<int, std::pair<int, std::filesystem::path>> files_;  // handle → (its update, verified file)
};

}  // namespace zeyo::updates
