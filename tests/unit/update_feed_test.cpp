// The update feed and version order: what is offered, and the texts of what is wrong with a feed.
#include <gtest/gtest.h>

#include "updates/feed.h"
#include "updates/version.h"

namespace zeyo::updates {
namespace {

// Release parts compare as numbers, so 0.1.10 is above 0.1.9. A pre-release sorts below its own
// release but above an earlier one. Within a pre-release, numeric parts compare as numbers, a
// numeric part sorts below a text part, and with an equal prefix more parts win. Build text after
// '+' is ignored.
TEST(UpdateVersion, SemanticVersionOrder) {
  struct Case {
    const char* a;
    const char* b;
    int order;  // sign of a <=> b
  };
  const Case cases[] = {
      {"0.1.52", "0.1.51", 1},
      {"0.1.51", "0.1.51", 0},
      {"0.1.50", "0.1.51", -1},
      {"0.2.0", "0.1.99", 1},
      {"1.0.0", "0.99.99", 1},
      {"0.1.10", "0.1.9", 1},
      {"0.1.51-rc.1", "0.1.51", -1},
      {"0.1.52-rc.1", "0.1.51", 1},
      {"1.0.0-alpha", "1.0.0-alpha.1", -1},
      {"1.0.0-alpha.1", "1.0.0-alpha.beta", -1},
      {"1.0.0-beta.2", "1.0.0-beta.11", -1},
      {"1.0.0-rc.1", "1.0.0-beta", 1},
      {"0.1.51+build.7", "0.1.51", 0},
  };
  for (const auto& c : cases) {
    auto a = parse_version(c.a), b = parse_version(c.b);
    ASSERT_TRUE(a && b) << c.a << " " << c.b;
    const auto o = compare(*a, *b);
    // compare may return any magnitude, so only its sign is checked.
    EXPECT_EQ(o < 0 ? -1 : o > 0 ? 1 : 0, c.order) << c.a << " vs " << c.b;
  }
  // Two or four parts, a leading 'v', leading zeros in a number or numeric pre-release part, a
  // non-numeric part, and an empty pre-release or build part are all refused.
  for (const char* bad :
       {"", "0.1", "0.1.51.2", "v0.1.51", "01.1.1", "0.1.x", "0.1.51-", "0.1.51-01", "0.1.51+"})
    EXPECT_FALSE(parse_version(bad)) << bad;
}

// A complete platform entry, holding both a url and a signature.
constexpr const char* kEntry = R"({"url":"http://x/zeyo.exe","signature":"c2ln"})";
// The feed's own rules, as the Windows build reads them.
constexpr std::string_view kWindows = "windows-x86_64";

// Puts version first and appends rest after a comma only when it is not empty: feed("0.1.52", "")
// gives {"version":"0.1.52"}.
std::string feed(const std::string& version, const std::string& rest) {
  return R"({"version":")" + version + R"(")" + (rest.empty() ? "" : "," + rest) + "}";
}

// Only a strictly newer version is offered. A pre-release of the running version sorts below it
// and is skipped, while a pre-release of a later version is offered.
TEST(UpdateFeed, OffersOnlyAVersionAboveTheRunningOne) {
  const std::string platforms = std::string(R"("platforms":{"windows-x86_64":)") + kEntry + "}";
  struct Case {
    const char* version;
    bool offered;
  };
  for (const Case& c : {Case{"0.1.52", true}, Case{"0.2.0-beta.1", true}, Case{"0.1.51", false},
                        Case{"0.1.50", false}, Case{"0.1.51-rc.9", false}}) {
    const auto r = newer_offer(feed(c.version, platforms), "0.1.51", kWindows, false);
    ASSERT_TRUE(r) << c.version << ": " << r.error();
    EXPECT_EQ(r->has_value(), c.offered) << c.version;
  }
}

// The target's platforms entry wins over the top-level url and signature, while notes and pub_date
// come from the top level. With no platforms object the top-level pair is used, and notes stay
// empty.
TEST(UpdateFeed, PicksThisTargetsEntryOrTheTopLevelOne) {
  const auto both =
      parse_feed(feed("0.1.52", std::string(R"("notes":"Новое","pub_date":"2026-12-01T10:00:00Z",)") +
                                    R"("url":"http://top/a.exe","signature":"dG9w",)"
                                    R"("platforms":{"linux-x86_64":{"url":"http://l","signature":"bA=="},)"
                                    R"("windows-x86_64":{"url":"http://w/b.exe","signature":"dw=="}})"),
                 kWindows);
  ASSERT_TRUE(both) << both.error();
  EXPECT_EQ(both->url, "http://w/b.exe");
  EXPECT_EQ(both->signature, "dw==");
  EXPECT_EQ(both->notes, "Новое");
  EXPECT_EQ(both->date, "2026-12-01T10:00:00Z");

  const auto top = parse_feed(feed("0.1.52", R"("url":"http://top/a.exe","signature":"dG9w")"), kWindows);
  ASSERT_TRUE(top) << top.error();
  EXPECT_EQ(top->url, "http://top/a.exe");
  EXPECT_FALSE(top->notes.has_value());
}

// A missing field inside the target's entry reads like a missing top-level one. Each bad pub_date
// carries its own detail: unparsable text, an impossible day, and no offset.
TEST(UpdateFeed, BrokenFeedsFailWithTheirOwnText) {
  struct Case {
    std::string feed;
    std::string error_start;
  };
  const Case cases[] = {
      {feed("0.1.52", R"("signature":"c2ln")"), "the `url` field was not set on the updater response"},
      {feed("0.1.52", R"("url":"http://x")"), "the `signature` field was not set on the updater response"},
      {feed("0.1.52", R"("platforms":{"windows-x86_64":{"url":"http://x"}})"),
       "the `signature` field was not set on the updater response"},
      {feed("0.1.52", R"("platforms":{"darwin-aarch64":{"url":"http://x","signature":"c2ln"}})"),
       "the platform `windows-x86_64` was not found in the response `platforms` object"},
      {feed("0.1.52", std::string(R"("pub_date":"yesterday",)") + R"("url":"u","signature":"s")"),
       "invalid value for `pub_date`: "},
      {feed("0.1.52", std::string(R"("pub_date":"2026-02-30T10:00:00Z",)") + R"("url":"u","signature":"s")"),
       "invalid value for `pub_date`: day out of range"},
      {feed("0.1.52", std::string(R"("pub_date":"2026-02-01T10:00:00",)") + R"("url":"u","signature":"s")"),
       "invalid value for `pub_date`: missing time zone offset"},
      {feed("latest", R"("url":"u","signature":"s")"), "invalid version `latest`"},
      {"[1,2]", "the updater response is not a JSON object"},
      {"<html>", "the updater response is not a JSON object"},
  };
  for (const auto& c : cases) {
    const auto r = parse_feed(c.feed, kWindows);
    ASSERT_FALSE(r) << c.feed;
    // rfind with position 0 returns 0 only when the error begins with the expected text, so
    // details after the colon may vary.
    EXPECT_EQ(r.error().rfind(c.error_start, 0), 0u) << r.error();
  }
}

// With the last argument true, only the target's own entry counts. Another platform's entry or a
// top-level url gives no offer rather than an error, and an older or equal version is not offered
// either.
TEST(UpdateFeed, TheLinuxBuildReadsOnlyItsOwnEntry) {
  const std::string linux_entry =
      R"("linux-x86_64":{"url":"http://l/zeyo_0.1.52_amd64.deb","signature":"bA==")";
  struct Case {
    std::string feed;
    bool offered;
    std::optional<std::uint64_t> size;
  };
  const Case cases[] = {
      {feed("0.1.52", R"("platforms":{)" + linux_entry + R"(},"windows-x86_64":)" + kEntry + "}"), true, {}},
      {feed("0.1.52", R"("platforms":{)" + linux_entry + R"(,"size":4096}})"), true, 4096},
      {feed("0.1.52", std::string(R"("platforms":{"windows-x86_64":)") + kEntry + "}"), false, {}},
      {feed("0.1.52", R"("url":"http://top/a.exe","signature":"dG9w")"), false, {}},
      {feed("0.1.51", R"("platforms":{)" + linux_entry + "}}"), false, {}},
  };
  for (const auto& c : cases) {
    const auto r = newer_offer(c.feed, "0.1.51", "linux-x86_64", true);
    ASSERT_TRUE(r) << c.feed << ": " << r.error();
    ASSERT_EQ(r->has_value(), c.offered) << c.feed;
    if (c.offered) {
      EXPECT_EQ((*r)->url, "http://l/zeyo_0.1.52_amd64.deb");
      EXPECT_EQ((*r)->size, c.size) << c.feed;
    }
  }
  // A size that is not a number fails the whole lookup instead of being dropped.
  const auto bad_size = newer_offer(feed("0.1.52", R"("platforms":{)" + linux_entry + R"(,"size":"big"}})"),
                                    "0.1.51", "linux-x86_64", true);
  ASSERT_FALSE(bad_size);
  EXPECT_EQ(bad_size.error(), "invalid value for `size`: expected a positive number of bytes");
}

// A date needs a full time and an offset of Z or ±hh:mm; a space or lowercase t and z are
// accepted. Second 60 with a fraction passes, and February 29 passes only in a leap year. Hour 24,
// month 13, a one-digit offset, trailing text, or a dot with no digits are refused.
TEST(UpdateFeed, Rfc3339Dates) {
  for (const char* good : {"2026-12-14T06:25:01Z", "2024-02-29T23:59:60.5+03:00", "2026-01-01 00:00:00-05:30",
                           "2026-01-01t00:00:00z"})
    EXPECT_EQ(rfc3339_problem(good), std::nullopt) << good;
  for (const char* bad :
       {"2026-12-14", "2023-02-29T00:00:00Z", "2026-12-14T24:00:00Z", "2026-12-14T06:25:01+3",
        "2026-12-14T06:25:01Zjunk", "2026-13-01T00:00:00Z", "2026-12-14T06:25:01."})
    EXPECT_NE(rfc3339_problem(bad), std::nullopt) << bad;
}

}  // namespace
}  // namespace zeyo::updates
