// Just enough address parsing for the VK and picker rules: scheme and host, portable C++.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zeyo::vk {

struct SiteAddress {
  std::string scheme;  // lower case
  std::string host;    // lower case, no port or user part; empty when the address has no authority
};

// None when the text has no scheme at all.
std::optional<SiteAddress> parse_site_address(std::string_view url);
std::string to_lower(std::string_view text);
// True when host equals domain or is a subdomain of it (a dot before the domain, not just equal letters).
bool host_within(std::string_view host, std::string_view domain);

}  // namespace zeyo::vk
