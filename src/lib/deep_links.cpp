/*
 * Recognises links of the application's own scheme in launch arguments and keeps the last accepted
 * one. parse_link normalises the text and lower-cases and compares the scheme. For the authority
 * form it also checks the host characters and that any port is digits. link_from_args applies this
 * only to a two-entry argument list, and DeepLinks::offer stores the result under a mutex so
 * get_current can read it from another thread.
 */
#include "lib/deep_links.h"

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>

namespace zeyo {
namespace {

bool is_c0_or_space(unsigned char c) { return c <= 0x20; }
bool is_scheme_char(unsigned char c) { return std::isalnum(c) || c == '+' || c == '-' || c == '.'; }

// Characters a host may never contain (the URL standard's forbidden host code points, minus those that
// end the host anyway).
bool is_forbidden_in_host(unsigned char c) {
  return c < 0x20 || c == ' ' || c == '<' || c == '>' || c == '[' || c == ']' || c == '\\' || c == '^' ||
         c == '|' || c == '%' || c == 0x7f;
}

}  // namespace

std::optional<std::string> parse_link(std::string_view text, std::string_view scheme) {
  while (!text.empty() && is_c0_or_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_c0_or_space(text.back())) text.remove_suffix(1);
  std::string url;
  std::copy_if(text.begin(), text.end(), std::back_inserter(url),
               [](char c) { return c != '\t' && c != '\n' && c != '\r'; });

  auto colon = url.find(':');
  // A first character that is not a letter, or no colon at all, means the text has no scheme.
  if (colon == 0 || colon == std::string::npos || !std::isalpha(static_cast<unsigned char>(url[0]))) {
    return std::nullopt;
  }
  for (std::size_t i = 0; i < colon; ++i) {
    if (!is_scheme_char(url[i])) return std::nullopt;
    url[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(url[i])));
  }
  // The comparison comes after lower-casing, so "ZEYO:..." matches scheme "zeyo"; the scheme
  // passed in must itself be lower case to ever match.
  if (std::string_view(url).substr(0, colon) != scheme) return std::nullopt;

  // With an authority ("//host..."), the host must be a valid one and a port only digits.
  std::string_view rest = std::string_view(url).substr(colon + 1);
  if (rest.starts_with("//")) {
    rest.remove_prefix(2);
    auto authority = rest.substr(0, rest.find_first_of("/?#"));
    auto at = authority.rfind('@');
    auto host_port = at == std::string_view::npos ? authority : authority.substr(at + 1);
    auto port_colon = host_port.rfind(':');
    auto host = host_port.substr(0, port_colon);
    if (std::any_of(host.begin(), host.end(), [](char c) { return is_forbidden_in_host(c); })) {
      return std::nullopt;
    }
    // An empty port such as "host:" passes, since all_of over no characters is true.
    if (port_colon != std::string_view::npos) {
      auto port = host_port.substr(port_colon + 1);
      if (!std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
      }
    }
  }
  return url;
}

std::optional<std::string> link_from_args(const std::vector<std::string>& args, std::string_view scheme) {
  if (args.size() != 2) return std::nullopt;
  return parse_link(args[1], scheme);
}

std::optional<std::vector<std::string>> DeepLinks::offer(const std::vector<std::string>& args) {
  auto link = link_from_args(args, scheme_);
  if (!link) return std::nullopt;
  std::vector<std::string> list{std::move(*link)};
  std::lock_guard lock(mutex_);
  // Replaces any earlier list rather than appending to it.
  current_ = list;
  return list;
}

std::optional<std::vector<std::string>> DeepLinks::get_current() const {
  std::lock_guard lock(mutex_);
  return current_;
}

nlohmann::json links_json(const std::vector<std::string>& links) { return nlohmann::json(links); }

}  // namespace zeyo
