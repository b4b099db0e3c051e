/*
 * Validates an update feed and decides whether it offers a version newer than the running one.
 * `rfc3339_problem` checks a timestamp's shape and ranges character by character and returns a
 * description of the first problem. `parse_feed` reads the version, notes, date, url, signature
 * and size either from the top level or from the target's entry under `platforms`. `newer_offer`
 * combines parsing with a version comparison.
 */
#include "updates/feed.h"

#include "updates/version.h"

namespace zeyo::updates {
namespace {

// Reads exactly `n` decimal digits starting at `at`; "0123" gives 123. Running past the end, or
// any non-digit, fails.
bool digits(std::string_view s, std::size_t at, std::size_t n, int& out) {
  if (at + n > s.size()) return false;
  out = 0;
  for (std::size_t i = at; i < at + n; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    out = out * 10 + (s[i] - '0');
  }
  return true;
}

// Gregorian rule: divisible by 4 but not by 100, or divisible by 400.
bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

}  // namespace

// Returns nullopt for a valid timestamp, otherwise the first problem found. Date, time, optional
// fraction and offset are checked in order.
std::optional<std::string> rfc3339_problem(std::string_view s) {
  int y, mo, d, h, mi, sec;
  if (!digits(s, 0, 4, y) || s.size() < 10 || s[4] != '-' || !digits(s, 5, 2, mo) || s[7] != '-' ||
      !digits(s, 8, 2, d))
    return "expected a date as YYYY-MM-DD";
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (mo < 1 || mo > 12) return "month out of range";
  // February gets 29 days only in a leap year.
  if (d < 1 || d > kDays[mo - 1] + (mo == 2 && leap(y) ? 1 : 0)) return "day out of range";
  if (s.size() < 19 || (s[10] != 'T' && s[10] != 't' && s[10] != ' ') || !digits(s, 11, 2, h) ||
      s[13] != ':' || !digits(s, 14, 2, mi) || s[16] != ':' || !digits(s, 17, 2, sec))
    return "expected a time as THH:MM:SS";
  // Seconds may reach 60 to allow a leap second.
  if (h > 23 || mi > 59 || sec > 60) return "time out of range";
  std::size_t at = 19;
  // Any number of fraction digits is accepted, but at least one must follow the point.
  if (at < s.size() && s[at] == '.') {
    const std::size_t start = ++at;
    while (at < s.size() && s[at] >= '0' && s[at] <= '9') ++at;
    if (at == start) return "expected digits after the decimal point";
  }
  if (at == s.size()) return "missing time zone offset";
  // "Z" must be the last character.
  if (s[at] == 'Z' || s[at] == 'z')
    return at + 1 == s.size() ? std::nullopt : std::optional<std::string>("trailing input");
  int oh, om;
  // An offset is a sign followed by HH:MM, exactly six characters that must end the input.
  if ((s[at] != '+' && s[at] != '-') || !digits(s, at + 1, 2, oh) || at + 3 >= s.size() || s[at + 3] != ':' ||
      !digits(s, at + 4, 2, om))
    return "bad time zone offset";
  if (oh > 23 || om > 59) return "time zone offset out of range";
  if (at + 6 != s.size()) return "trailing input";
  return std::nullopt;
}

Result<Offer> parse_feed(std::string_view json_text, std::string_view target) {
  // Parsing without exceptions marks bad JSON as discarded, and that is reported as an error.
  const auto feed = nlohmann::json::parse(json_text, nullptr, false);
  if (feed.is_discarded() || !feed.is_object()) return error("the updater response is not a JSON object");
  Offer offer;
  offer.raw = feed;
  const auto version = feed.find("version");
  if (version == feed.end() || !version->is_string())
    return error("the `version` field was not set on the updater response");
  offer.version = version->get<std::string>();
  // The version must parse here, which lets newer_offer dereference it later without a check.
  if (auto v = parse_version(offer.version); !v) return error(v.error());
  if (auto n = feed.find("notes"); n != feed.end() && n->is_string()) offer.notes = n->get<std::string>();
  // A null pub_date counts as absent; any other non-string is an error.
  if (auto d = feed.find("pub_date"); d != feed.end() && !d->is_null()) {
    if (!d->is_string()) return error("invalid value for `pub_date`: expected a string");
    if (auto problem = rfc3339_problem(d->get_ref<const std::string&>()))
      return error("invalid value for `pub_date`: " + *problem);
    offer.date = d->get<std::string>();
  }
  const nlohmann::json* entry = &feed;
  // When `platforms` exists, fields come only from the target's entry; otherwise they come from
  // the top level.
  if (auto platforms = feed.find("platforms"); platforms != feed.end()) {
    if (!platforms->is_object())
      return error("the `platforms` field of the updater response is not an object");
    auto it = platforms->find(std::string(target));
    if (it == platforms->end() || !it->is_object())
      return error("the platform `" + std::string(target) +
                   "` was not found in the response `platforms` object");
    entry = &*it;
  }
  auto url = entry->find("url");
  if (url == entry->end() || !url->is_string())
    return error("the `url` field was not set on the updater response");
  auto sig = entry->find("signature");
  if (sig == entry->end() || !sig->is_string())
    return error("the `signature` field was not set on the updater response");
  offer.url = url->get<std::string>();
  offer.signature = sig->get<std::string>();
  if (auto size = entry->find("size"); size != entry->end() && !size->is_null()) {
    // Rejects negative numbers, since they are not unsigned, as well as fractions and zero; null
    // counts as absent.
    if (!size->is_number_unsigned() || size->get<std::uint64_t>() == 0)
      return error("invalid value for `size`: expected a positive number of bytes");
    offer.size = size->get<std::uint64_t>();
  }
  return offer;
}

Result<std::optional<Offer>> newer_offer(std::string_view json_text, std::string_view current,
                                         std::string_view target, bool entry_required) {
  // A JSON object with no entry for the target means no update rather than an error. Input that is
  // not an object goes on to parse_feed, which reports it as an error.
  if (entry_required) {
    const auto feed = nlohmann::json::parse(json_text, nullptr, false);
    const auto platforms = feed.is_object() ? feed.find("platforms") : feed.end();
    if (feed.is_object() &&
        (platforms == feed.end() || !platforms->is_object() || !platforms->contains(std::string(target))))
      return std::optional<Offer>();
  }
  auto offer = parse_feed(json_text, target);
  if (!offer) return error(offer.error());
  auto running = parse_version(current);
  if (!running) return error(running.error());
  // An equal or older version yields no offer.
  if (compare(*parse_version(offer->version), *running) <= 0) return std::optional<Offer>();
  return std::optional<Offer>(std::move(*offer));
}

}  // namespace zeyo::updates
