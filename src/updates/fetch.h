// Blocking HTTP GET with progress, for the feed and the installer. Runs on a worker thread.
#pragma once

#include <cstdint>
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

inline constexpr std::string_view kStopped = "The update work was stopped";

// A non-success status fails with "Download request failed with status: " and the status.
Result<std::vector<unsigned char>> http_get(const std::string& url, const std::string& accept,
                                            const FetchProgress& progress = {});

}  // namespace zeyo::updates
