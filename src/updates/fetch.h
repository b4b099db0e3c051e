// Blocking HTTP GET with progress, for the feed and the package. Runs on a worker thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "lib/result.h"

namespace zeyo::updates {

struct FetchProgress {
  std::function<void(std::optional<std::uint64_t> content_length)> started;
  std::function<void(std::size_t chunk_length)> chunk;
  std::stop_token stop;  // a stop request ends the transfer within about a second, with kStopped
};

// Every transfer is bounded: in size, in time from start to end, and in how long nothing may arrive.
struct FetchLimits {
  std::uint64_t max_bytes = 0;    // 0: no cap
  std::chrono::seconds total{0};  // 0: no limit
  std::chrono::seconds stall{60};
};

inline constexpr std::string_view kStopped = "The update work was stopped";
// The feed is a small JSON object; anything near this size is not one.
inline constexpr std::uint64_t kFeedMaxBytes = 1 << 20;

// A non-success status fails with "Download request failed with status: " and the status.
Result<std::vector<unsigned char>> http_get(
    const std::string& url, const std::string& accept, const FetchProgress& progress = {},
    const FetchLimits& limits = {kFeedMaxBytes, std::chrono::seconds(60), std::chrono::seconds(30)});

// Streams the answer into `path` (created private, or truncated). On any failure the file is gone.
Status http_download(const std::string& url, const std::string& accept, const std::filesystem::path& path,
                     const FetchLimits& limits, const FetchProgress& progress = {});

}  // namespace zeyo::updates
