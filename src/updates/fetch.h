// Blocking HTTP GET with progress, for the feed and the installer. Runs on a worker thread.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "lib/result.h"

namespace zeyo::updates {

struct FetchProgress {
  std::function<void(std::optional<std::uint64_t> content_length)> started;
  std::function<void(std::size_t chunk_length)> chunk;
};

// A non-success status fails with "Download request failed with status: " and the status.
Result<std::vector<unsigned char>> http_get(const std::string& url, const std::string& accept,
                                            const FetchProgress& progress = {});

}  // namespace zeyo::updates
