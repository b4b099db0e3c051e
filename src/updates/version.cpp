/*
 * Turns version text of the form MAJOR.MINOR.PATCH[-pre][+build] into a Version and ranks two
 * Versions by precedence. parse_version peels the text from the right: build metadata after the
 * first '+' is checked and dropped, then pre-release identifiers after the first '-' of what
 * remains are checked and kept, and last exactly three plain numbers must be left. compare ranks
 * major, minor and patch first, then the pre-release identifiers.
 */
#include "updates/version.h"

#include <algorithm>
#include <charconv>

namespace zeyo::updates {
namespace {

bool all_digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool identifier_chars(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
  });
}

// Keeps empty parts: "1..2" gives {"1", "", "2"} and "" gives {""}. Callers reject the empty ones
// because identifier_chars and all_digits both refuse "".
std::vector<std::string_view> split(std::string_view s, char sep) {
  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    const auto at = s.find(sep, start);
    parts.push_back(s.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) return parts;
    start = at + 1;
  }
}

// Accepts "0" but not "01". from_chars fails on values beyond uint64, so such a number is refused
// rather than wrapped.
bool number(std::string_view s, std::uint64_t& out) {
  if (!all_digits(s) || (s.size() > 1 && s[0] == '0')) return false;
  return std::from_chars(s.data(), s.data() + s.size(), out).ec == std::errc();
}

}  // namespace

Result<Version> parse_version(std::string_view text) {
  auto bad = [&](std::string_view why) {
    return error("invalid version `" + std::string(text) + "`: " + std::string(why));
  };
  std::string_view core = text;
  // '+' is cut off before '-' is searched, so in "1.0.0+build-5" the dash belongs to the metadata.
  // A pre-release may hold dashes itself: "1.2.3-rc-1" has the single identifier "rc-1".
  if (const auto plus = core.find('+'); plus != std::string_view::npos) {
    for (auto id : split(core.substr(plus + 1), '.'))
      if (!identifier_chars(id)) return bad("bad build metadata");
    core = core.substr(0, plus);
  }
  Version v;
  if (const auto dash = core.find('-'); dash != std::string_view::npos) {
    for (auto id : split(core.substr(dash + 1), '.')) {
      if (!identifier_chars(id)) return bad("bad pre-release identifier");
      if (all_digits(id) && id.size() > 1 && id[0] == '0') return bad("leading zero in pre-release");
      v.pre.emplace_back(id);
    }
    core = core.substr(0, dash);
  }
  const auto nums = split(core, '.');
  if (nums.size() != 3) return bad("expected MAJOR.MINOR.PATCH");
  if (!number(nums[0], v.major) || !number(nums[1], v.minor) || !number(nums[2], v.patch))
    return bad("expected numbers without leading zeros");
  return v;
}

std::strong_ordering compare(const Version& a, const Version& b) {
  if (auto c = a.major <=> b.major; c != 0) return c;
  if (auto c = a.minor <=> b.minor; c != 0) return c;
  if (auto c = a.patch <=> b.patch; c != 0) return c;
  // A release ranks above any of its pre-releases.
  if (a.pre.empty() != b.pre.empty())
    return a.pre.empty() ? std::strong_ordering::greater : std::strong_ordering::less;
  for (std::size_t i = 0; i < std::min(a.pre.size(), b.pre.size()); ++i) {
    const bool an = all_digits(a.pre[i]), bn = all_digits(b.pre[i]);
    if (an && bn) {
      // Both are digit strings without leading zeros, so the length decides first: "9" against
      // "10" compares sizes 1 < 2, so it is less.
      if (auto c = a.pre[i].size() <=> b.pre[i].size(); c != 0)
        return c;  // no leading zeros: longer is larger
      if (auto c = a.pre[i] <=> b.pre[i]; c != 0) return c;
    } else if (an != bn) {
      // A numeric identifier always ranks below a non-numeric one, so "1" < "alpha".
      return an ? std::strong_ordering::less : std::strong_ordering::greater;
    } else if (auto c = a.pre[i] <=> b.pre[i]; c != 0) {
      return c;
    }
  }
  // Every shared identifier is equal, so the longer list ranks higher: "1.0.0-a" < "1.0.0-a.1".
  return a.pre.size() <=> b.pre.size();
}

}  // namespace zeyo::updates
