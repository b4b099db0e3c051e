/*
 * Decides which addresses may be handed to the system. url_scheme extracts the scheme as written,
 * may_open_outside allows four exact lower-case schemes, and open_failure words the error.
 */
#include "lib/external_links.h"

namespace zeyo {
namespace {

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_scheme_char(char c) {
  return is_alpha(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

}  // namespace

std::optional<std::string_view> url_scheme(std::string_view url) {
  if (url.empty() || !is_alpha(url[0])) return std::nullopt;
  std::size_t end = 1;
  while (end < url.size() && is_scheme_char(url[end])) ++end;
  // Text without a colon right after the scheme characters, such as "localhost/x" or "a b:", has
  // no scheme.
  if (end == url.size() || url[end] != ':') return std::nullopt;
  return url.substr(0, end);
}

bool may_open_outside(std::string_view url) {
  const auto scheme = url_scheme(url);
  return scheme && (*scheme == "http" || *scheme == "https" || *scheme == "mailto" || *scheme == "tel");
}

std::string open_failure(std::string_view reason) {
  return "Could not open the address: " + std::string(reason);
}

}  // namespace zeyo
