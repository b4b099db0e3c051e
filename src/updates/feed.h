// The update feed: which version is offered, for this build's target, and where its installer lies.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "lib/result.h"

namespace zeyo::updates {

// This build's entry of the feed's `platforms`. A Linux build reads only its own entry: without one nothing
// is offered (a top-level `url` is the Windows installer). Windows keeps the feed's own rules.
#ifdef _WIN32
inline constexpr std::string_view kTarget = "windows-x86_64";
inline constexpr bool kEntryRequired = false;
#else
inline constexpr std::string_view kTarget = "linux-x86_64";
inline constexpr bool kEntryRequired = true;
#endif

struct Offer {
  std::string version;
  std::optional<std::string> notes;
  std::optional<std::string> date;  // RFC 3339, as the feed wrote it
  std::string url;
  std::string signature;              // base64 of the signature file
  std::optional<std::uint64_t> size;  // the file's size in bytes, when the entry declares it
  nlohmann::json raw;
};

// Parses the feed and picks `target`'s entry; the texts of missing or bad fields are the page's error texts.
Result<Offer> parse_feed(std::string_view json_text, std::string_view target = kTarget);

// The offer when it is newer than `current`, none when it is not.
// With `entry_required`, a feed without an object for `target` in `platforms` offers nothing.
Result<std::optional<Offer>> newer_offer(std::string_view json_text, std::string_view current,
                                         std::string_view target = kTarget,
                                         bool entry_required = kEntryRequired);

// Checks an RFC 3339 date-time; answers the reason it is not one.
std::optional<std::string> rfc3339_problem(std::string_view text);

}  // namespace zeyo::updates
