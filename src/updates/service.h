// The shell's update service: feed check, verified download, and the installer ready to hand over.
// Handles are small numbers the page holds; the bytes stay here. Safe to call from worker threads.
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

class UpdateService {
 public:
  struct Config {
    std::string feed_url;
    std::string current_version;
    std::string public_key;  // base64 of the minisign public-key file; empty: nothing can be verified
    std::string target = std::string(kTarget);
  };
  explicit UpdateService(Config config) : config_(std::move(config)) {}

  // Null when nothing newer is offered, else {rid, version, currentVersion, date, body, rawJson}.
  Result<nlohmann::json> check(std::stop_token stop = {});
  // Downloads and verifies the signature; answers the bytes' handle. Nothing unverified is ever kept. A stop
  // request (progress.stop) ends it between steps and inside the transfer.
  Result<int> download(int update, const FetchProgress& progress);
  // The verified installer written into `folder` (created private); answers its path and kind.
  Result<std::pair<std::filesystem::path, Installer>> save_installer(int update, int bytes,
                                                                     const std::filesystem::path& folder,
                                                                     std::stop_token stop = {});
  // Releases a handle of either kind; unknown handles are ignored.
  void close(int handle);

 private:
  Config config_;
  std::mutex mutex_;
  int next_ = 1;
  std::map<int, Offer> updates_;
  std::map<int, std::pair<int, std::vector<unsigned char>>> bytes_;  // handle → (its update, bytes)
};

}  // namespace zeyo::updates
