/*
 * Tests the secure-storage wrapper against an in-memory backend. It covers how a key becomes a
 * stored identity, the key and value checks that must fail before the backend is called, and how
 * backend reports turn into message texts. It also covers the UTF-16 conversions that the value
 * limit and blob decoding rely on. Each case builds a fresh MemoryBackend, so its calls counter
 * starts at zero and shows whether the store was reached.
 */
#include <gtest/gtest.h>

#include "fakes/memory_backend.h"
#include "lib/secure_storage.h"

namespace zs = zeyo::secure;

namespace {

// Records whether it was touched, so "checked before any store call" is testable.
using zeyo::fakes::MemoryBackend;

// Concatenates unit n times, so a multibyte unit grows the byte size faster than the unit count:
// repeat("ж", 1280) is 2560 bytes but only 1280 UTF-16 units.
std::string repeat(std::string_view unit, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += unit;
  return s;
}

}  // namespace

TEST(SecureStorage, IdentityNamesTheKeyAndTheApplication) {
  const auto id = zs::make_identity("auth_token");
  EXPECT_EQ(id.target, "auth_token.ru.tarnwell.zeyo");
  EXPECT_EQ(id.user, "auth_token");
  EXPECT_EQ(id.service, "ru.tarnwell.zeyo");
}

// The 1280 limit is counted in UTF-16 code units, not in bytes or code points. Each emoji takes 2
// units, so 640 of them fill the limit exactly, and 1279 'a' plus one emoji reach 1281.
TEST(SecureStorage, ValueLimitCountsUtf16CodeUnits) {
  const std::string too_long =
      "Attribute 'password encoded as UTF-16' is longer than platform limit of 1280 chars";
  struct Case {
    std::string value;
    bool stored;
  } cases[] = {
      {repeat("a", 1280), true},
      {repeat("a", 1281), false},
      {repeat("ж", 1280), true},              // 2 UTF-8 bytes, 1 unit
      {repeat("😀", 640), true},               // 4 UTF-8 bytes, 2 units
      {repeat("😀", 640) + "a", false},        // 1,281 units
      {std::string(1279, 'a') + "😀", false},  // the pair pushes it over
  };
  for (const auto& c : cases) {
    MemoryBackend b;
    const auto a = zs::set(b, "auth_token", c.value);
    // Streaming the byte size labels a failing case, since several cases share a character but
    // differ in length.
    EXPECT_EQ(a.ok(), c.stored) << c.value.size();
    if (!c.stored) {
      EXPECT_EQ(a.error(), too_long);
      EXPECT_EQ(b.calls, 0) << "the store must not be touched";
    }
  }
}

// Each bad key gets the same message from get, set and remove, and none of the three reaches the
// backend. 513 characters is the longest key accepted, so 514 is refused.
TEST(SecureStorage, KeyChecksRunBeforeTheStore) {
  struct Case {
    std::string key;
    std::string error;
  } cases[] = {
      {"", "Attribute user is invalid: the key is empty"},
      {std::string("a\0b", 3), "Attribute user is invalid: the key holds a zero character"},
      {std::string(514, 'k'), "Attribute 'user' is longer than platform limit of 513 chars"},
  };
  for (const auto& c : cases) {
    MemoryBackend b;
    EXPECT_EQ(zs::get(b, c.key).error(), c.error);
    EXPECT_EQ(zs::set(b, c.key, "v").error(), c.error);
    EXPECT_EQ(zs::remove(b, c.key).error(), c.error);
    EXPECT_EQ(b.calls, 0);
  }
  MemoryBackend b;
  // Exactly 513 characters is on the limit and must still be stored.
  EXPECT_TRUE(zs::set(b, std::string(513, 'k'), "v").ok());
}

// A missing key reads as ok with an empty optional rather than as an error, and removing an absent
// key succeeds too. The round trip then checks that Cyrillic and emoji text comes back unchanged.
TEST(SecureStorage, MissingIsNullAndRoundTripKeepsText) {
  MemoryBackend b;
  auto a = zs::get(b, "auth_token");
  ASSERT_TRUE(a.ok());
  EXPECT_FALSE(a->has_value());
  EXPECT_TRUE(zs::remove(b, "auth_token").ok());
  const std::string text = "Привет, мир 🎬👍";
  EXPECT_TRUE(zs::set(b, "auth_token", text).ok());
  a = zs::get(b, "auth_token");
  ASSERT_TRUE(a.ok() && a->has_value());
  EXPECT_EQ(**a, text);
}

// With force set, the backend answers every call with next, so each report kind is checked through
// all three operations. Code 87 gets a named text in the expected message while code 5 is printed
// as a bare number.
TEST(SecureStorage, BackendFailuresBecomeStorageMessages) {
  struct Case {
    zs::StoreReport report;
    std::string error;
  } cases[] = {
      {{zs::StoreReport::Kind::no_access, "the keyring is locked"},
       "Couldn't access platform secure storage: the keyring is locked"},
      {{zs::StoreReport::Kind::failure, zs::windows_error_text(87)},
       "Platform secure storage failure: Windows ERROR_INVALID_PARAMETER"},
      {{zs::StoreReport::Kind::failure, zs::windows_error_text(5)},
       "Platform secure storage failure: Windows error code 5"},
      {{zs::StoreReport::Kind::bad_data, {}}, "Data is not UTF-8 encoded"},
  };
  for (const auto& c : cases) {
    MemoryBackend b;
    b.force = true;
    b.next = c.report;
    EXPECT_EQ(zs::get(b, "k").error(), c.error);
    EXPECT_EQ(zs::set(b, "k", "v").error(), c.error);
    EXPECT_EQ(zs::remove(b, "k").error(), c.error);
  }
}

// An odd byte count fails to decode, and so does a high surrogate followed by a plain unit. The
// last line checks that to_utf16 and from_utf16 undo each other for mixed text.
TEST(SecureStorage, Utf16BlobDecoding) {
  const unsigned char ok[] = {0x1F, 0x04, 0x3D, 0xD8, 0x00, 0xDE};  // "П😀"
  EXPECT_EQ(zs::from_utf16le_bytes(ok, sizeof ok).value_or("?"), "П😀");
  const unsigned char odd[] = {0x41, 0x00, 0x42};
  EXPECT_FALSE(zs::from_utf16le_bytes(odd, sizeof odd));
  const unsigned char lone[] = {0x3D, 0xD8, 0x41, 0x00};  // high surrogate, then 'A'
  EXPECT_FALSE(zs::from_utf16le_bytes(lone, sizeof lone));
  EXPECT_EQ(zs::from_utf16(zs::to_utf16("ёж 😀")).value_or("?"), "ёж 😀");
}
