// Semantic versions as the update feed writes them: MAJOR.MINOR.PATCH[-pre][+build].
#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lib/result.h"

namespace zeyo::updates {

struct Version {
  std::uint64_t major = 0, minor = 0, patch = 0;
  std::vector<std::string> pre;  // dot-separated identifiers; empty for a release
};

Result<Version> parse_version(std::string_view text);
// Precedence order; build metadata does not count.
std::strong_ordering compare(const Version& a, const Version& b);

}  // namespace zeyo::updates
