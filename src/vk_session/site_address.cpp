/*
 * Gives the scheme and host of URL text without a full URI parser, lower-cased with std::tolower.
 * host_within tests whether a host is a domain or one of its subdomains.
 */
#include "vk_session/site_address.h"

#include <cctype>

namespace zeyo::vk {

std::string to_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Matches only on a label boundary: "video.vk.com" is within "vk.com", but "xvk.com" is not, since
// the character before the suffix must be '.'. An empty domain never matches.
bool host_within(std::string_view host, std::string_view domain) {
  if (domain.empty()) return false;
  if (host == domain) return true;
  return host.size() > domain.size() && host.ends_with(domain) &&
         host[host.size() - domain.size() - 1] == '.';
}

std::optional<SiteAddress> parse_site_address(std::string_view url) {
  const auto colon = url.find(':');
  // The scheme must start with a letter and hold only letters, digits, '+', '-' or '.'. Text like
  // "mailto:x" has no "//", so it is answered with an empty host.
  if (colon == 0 || colon == std::string_view::npos) return std::nullopt;
  if (!std::isalpha(static_cast<unsigned char>(url[0]))) return std::nullopt;
  for (char c : url.substr(0, colon))
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return std::nullopt;
  SiteAddress out{to_lower(url.substr(0, colon)), {}};
  std::string_view rest = url.substr(colon + 1);
  if (!rest.starts_with("//")) return out;
  rest.remove_prefix(2);
  // The authority ends at the first '/', '?', '#' or backslash. Userinfo up to the last '@' is
  // dropped, and a port after ':' is removed below.
  std::string_view authority = rest.substr(0, rest.find_first_of("/?#\\"));
  if (auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  if (authority.starts_with('[')) {
    const auto close = authority.find(']');
    // A bracketed host keeps its brackets and skips the trailing-dot removal.
    out.host = to_lower(authority.substr(0, close == std::string_view::npos ? authority.size() : close + 1));
    return out;
  }
  out.host = to_lower(authority.substr(0, authority.find(':')));
  // "vk.com." names the same host as "vk.com".
  while (out.host.ends_with('.')) out.host.pop_back();
  return out;
}

}  // namespace zeyo::vk
