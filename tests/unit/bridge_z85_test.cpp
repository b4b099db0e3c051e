/*
 * Checks the Z85 codec against the published sample and round-trips the extreme byte values. It
 * also checks that input which is not a whole number of blocks, or uses characters outside the
 * alphabet, is rejected, and it tests the bridge key built on the codec.
 */
#include <gtest/gtest.h>

#include <set>

#include "lib/bridge/key.h"
#include "lib/bridge/z85.h"

using namespace zeyo::bridge;

TEST(Z85, PublishedVector) {
  const std::uint8_t hello[] = {0x86, 0x4F, 0xD2, 0x6F, 0xB5, 0x59, 0xF7, 0x5B};
  EXPECT_EQ(z85_encode(hello, sizeof hello).value_or("?"), "HelloWorld");
  const auto back = z85_decode("HelloWorld");
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, std::vector<std::uint8_t>(std::begin(hello), std::end(hello)));
}

TEST(Z85, EdgesRoundTripAndBadInput) {
  const std::uint8_t edges[] = {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
  const auto text = z85_encode(edges, sizeof edges);
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, "00000%nSc0");
  EXPECT_EQ(*z85_decode(*text), std::vector<std::uint8_t>(std::begin(edges), std::end(edges)));
  // Three bytes is not a multiple of the 4-byte block, so encoding refuses.
  EXPECT_FALSE(z85_encode(edges, 3));
  // "#####" has the right length and valid characters, but its value exceeds 32 bits.
  for (const char* bad : {"Hell", "Hello World", "Hell\"", "#####"}) EXPECT_FALSE(z85_decode(bad)) << bad;
}

// 16 random bytes encode to 20 characters, and four keys in a row must all differ. key_matches
// refuses two empty strings, so an empty key never matches.
TEST(BridgeKey, TwentyFreshCharactersEachStart) {
  std::set<std::string> seen;
  for (int i = 0; i < 4; ++i) {
    const auto k = make_bridge_key();
    EXPECT_EQ(k.size(), 20u);
    ASSERT_TRUE(z85_decode(k));
    EXPECT_EQ(z85_decode(k)->size(), 16u);
    seen.insert(k);
  }
  EXPECT_EQ(seen.size(), 4u);
  EXPECT_TRUE(key_matches("abc", "abc"));
  for (const char* other : {"abd", "ab", "abcd", ""}) EXPECT_FALSE(key_matches("abc", other)) << other;
  EXPECT_FALSE(key_matches("", ""));
}
