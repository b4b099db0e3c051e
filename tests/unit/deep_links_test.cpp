// The delivery rule for links of our URL scheme and the hand-over payload both copies agree on.
#include "lib/deep_links.h"

#include <gtest/gtest.h>

#include "lib/handover.h"

namespace zeyo {
namespace {

using namespace std::string_literals;

// Exactly one argument after the executable is considered. Outer blanks are trimmed and inner tabs
// and newlines are dropped. Only the scheme is lowercased, and percent escapes are kept as
// written. A scheme that merely starts with the given one, like "zeyo-app", does not match.
TEST(DeepLinks, DeliveryRuleTakesOnlyASingleArgumentThatIsAnAbsoluteLinkOfOurScheme) {
  const std::string exe = "/usr/bin/zeyo-desktop";
  struct Case {
    std::vector<std::string> args;
    std::optional<std::string> link;
  };
  const Case cases[] = {
      {{exe, "zeyo://join?code=ABC123"}, "zeyo://join?code=ABC123"},
      {{exe, "zeyo://room/XYZ"}, "zeyo://room/XYZ"},
      {{exe, "zeyo:join"}, "zeyo:join"},
      {{exe, "ZEYO://auth?ticket=t1"}, "zeyo://auth?ticket=t1"},     // scheme is case-insensitive
      {{exe, "  zeyo://join?code=A\tB\n "}, "zeyo://join?code=AB"},  // blanks trimmed, tabs removed
      {{exe, "zeyo://discover?session=%D0%AF"}, "zeyo://discover?session=%D0%AF"},
      {{exe}, std::nullopt},                             // no argument
      {{exe, "zeyo://join?code=A", "x"}, std::nullopt},  // two extra arguments
      {{exe, "--autostart", "zeyo://join?code=A"}, std::nullopt},
      {{exe, "https://zeyo.ru/join?code=A"}, std::nullopt},  // another scheme
      {{exe, "zeyo-app://localhost/"}, std::nullopt},
      {{exe, "join?code=ABC"}, std::nullopt},  // relative
      {{exe, "/home/u/film.mp4"}, std::nullopt},
      {{exe, ""}, std::nullopt},
      {{exe, "1zeyo://join"}, std::nullopt},      // scheme must start with a letter
      {{exe, "zeyo://jo in"}, std::nullopt},      // not a valid host
      {{exe, "zeyo://join:80x/"}, std::nullopt},  // not a valid port
  };
  for (const auto& c : cases) {
    // Labelling with args.back() shows the executable path when no argument was given.
    EXPECT_EQ(link_from_args(c.args, "zeyo"), c.link) << c.args.back();
  }
}

// offer returns the list only when the arguments hold a valid link, and only then replaces the
// kept one. A non-matching offer returns nothing and leaves the current list unchanged.
TEST(DeepLinks, OfferReplacesTheCurrentListOnlyOnAMatch) {
  DeepLinks links("zeyo");
  EXPECT_FALSE(links.get_current());
  EXPECT_FALSE(links.offer({"exe", "zeyo://a", "zeyo://b"}));
  EXPECT_FALSE(links.get_current());
  EXPECT_EQ(links.offer({"exe", "zeyo://join?code=1"}), std::vector<std::string>{"zeyo://join?code=1"});
  EXPECT_FALSE(links.offer({"exe", "http://x"}));
  EXPECT_EQ(links.get_current(), std::vector<std::string>{"zeyo://join?code=1"});
  links.offer({"exe", "zeyo://join?code=2"});
  EXPECT_EQ(links.get_current(), std::vector<std::string>{"zeyo://join?code=2"});
}

// Quotes and backslashes are escaped as JSON string content; an empty list dumps as "[]".
TEST(DeepLinks, EventPayloadIsAJsonListOfTexts) {
  EXPECT_EQ(links_json({"zeyo://join?code=\"x\"\\"}).dump(), R"(["zeyo://join?code=\"x\"\\"])");
  EXPECT_EQ(links_json({}).dump(), "[]");
}

// The directory comes first and every argument follows a zero byte, so an empty argument shows as
// two adjacent zeros. Decoding splits on every zero: a trailing zero yields a trailing empty
// argument, and input with no zero is only a directory.
TEST(Handover, PayloadIsDirectoryThenZeroSeparatedArgumentsAndRoundTrips) {
  const Handover h{"/home/u/Видео", {"/usr/bin/zeyo-desktop", "zeyo://join?code=ABC123", "", "--autostart"}};
  const std::string bytes = encode_handover(h);
  EXPECT_EQ(bytes, "/home/u/Видео\0/usr/bin/zeyo-desktop\0zeyo://join?code=ABC123\0\0--autostart"s);
  EXPECT_EQ(decode_handover(bytes), h);

  EXPECT_EQ(decode_handover(""), (Handover{"", {}}));
  EXPECT_EQ(decode_handover(std::string("dir", 3)), (Handover{"dir", {}}));
  EXPECT_EQ(decode_handover(std::string("\0", 1)), (Handover{"", {""}}));
  EXPECT_EQ(decode_handover(std::string("d\0a\0", 4)), (Handover{"d", {"a", ""}}));
}

// The lookup stops at the first success and pauses 25 ms only between tries, so n tries bring n-1
// pauses. Without success it gives up after 40 tries and 39 pauses.
TEST(Handover, LookupTriesFortyTimesTwentyFiveMillisecondsApart) {
  const struct {
    int found_on_try;  // 0: never
    int tries;
    bool found;
  } cases[] = {{1, 1, true}, {40, 40, true}, {0, 40, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.found_on_try);
    int tries = 0;
    std::vector<std::chrono::milliseconds> pauses;
    EXPECT_EQ(retry_handover([&] { return ++tries == c.found_on_try; },
                             [&](std::chrono::milliseconds ms) { pauses.push_back(ms); }),
              c.found);
    EXPECT_EQ(tries, c.tries);
    EXPECT_EQ(pauses, std::vector<std::chrono::milliseconds>(c.tries - 1, std::chrono::milliseconds(25)));
  }
}

}  // namespace
}  // namespace zeyo
