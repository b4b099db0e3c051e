// The secure commands over the real Credential Manager (Wine's advapi32 keeps it in the test prefix).
#include "platform/windows/credential_store.h"

// wincred.h needs windows.h first.
// clang-format off
#include <windows.h>
#include <wincred.h>
// clang-format on
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using zeyo::platform::windows::CredentialStore;
namespace secure = zeyo::secure;

// Concatenates `n` copies of `piece`; used to build values that sit exactly at or just past the
// length limit.
std::string repeat(std::string_view piece, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += piece;
  return out;
}

// Writes a generic credential with exactly these blob bytes, bypassing our own encoder.
void plant(const std::wstring& target, const std::vector<unsigned char>& blob) {
  // CREDENTIALW wants a non-const blob pointer, so the bytes are copied into a local vector that
  // lives until CredWriteW returns.
  std::vector<unsigned char> bytes = blob;
  CREDENTIALW cred{};
  cred.Type = CRED_TYPE_GENERIC;
  cred.TargetName = const_cast<wchar_t*>(target.c_str());
  cred.CredentialBlobSize = static_cast<DWORD>(bytes.size());
  cred.CredentialBlob = bytes.data();
  cred.Persist = CRED_PERSIST_LOCAL_MACHINE;
  // An ASSERT here ends only plant, not the calling test, which then reads whatever the target
  // held before.
  ASSERT_TRUE(CredWriteW(&cred, 0)) << GetLastError();
}

TEST(CredentialStore, ValuesRoundTripAndReplace) {
  CredentialStore store;
  const struct {
    const char* name;
    std::string value;
  } cases[] = {
      {"cyrillic and emoji", "Токен сессии 🎬🍿 — ёжик"},
      {"empty", ""},
      {"1,280 units as surrogate pairs", repeat("😀", 640)},
      {"1,280 units of Cyrillic", repeat("я", 1280)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Writes an older value first, so each case replaces an existing record rather than creating
    // one.
    ASSERT_TRUE(secure::set(store, "round_trip", "an older value").ok());
    const auto set = secure::set(store, "round_trip", c.value);
    ASSERT_TRUE(set.ok()) << set.error();
    const auto got = secure::get(store, "round_trip");
    ASSERT_TRUE(got.ok()) << got.error();
    ASSERT_TRUE(got->has_value());
    // `got` is a result holding an optional string, hence the double dereference.
    EXPECT_EQ(**got, c.value);
  }
}

TEST(CredentialStore, RecordHasTheDocumentedFields) {
  CredentialStore store;
  ASSERT_TRUE(secure::set(store, "auth_token", "Ключ🔑").ok());

  CREDENTIALW* cred = nullptr;
  // The record's target is the key followed by ".ru.tarnwell.zeyo"; the key alone is its user
  // name.
  ASSERT_TRUE(CredReadW(L"auth_token.ru.tarnwell.zeyo", CRED_TYPE_GENERIC, 0, &cred)) << GetLastError();
  EXPECT_EQ(cred->Type, static_cast<DWORD>(CRED_TYPE_GENERIC));
  EXPECT_EQ(std::wstring(cred->UserName), L"auth_token");
  EXPECT_TRUE(cred->TargetAlias == nullptr || std::wstring(cred->TargetAlias).empty());
  ASSERT_NE(cred->Comment, nullptr);
  // The comment is widened character by character from kComment to compare with the stored wide
  // string.
  EXPECT_EQ(std::wstring(cred->Comment), std::wstring(secure::kComment.begin(), secure::kComment.end()));
  EXPECT_EQ(cred->Persist, static_cast<DWORD>(CRED_PERSIST_ENTERPRISE));
  EXPECT_EQ(cred->AttributeCount, 0u);
  // UTF-16LE, no terminating zero: К л ю ч U+1F511 (a surrogate pair).
  const std::vector<unsigned char> expected = {0x1A, 0x04, 0x3B, 0x04, 0x4E, 0x04,
                                               0x47, 0x04, 0x3D, 0xD8, 0x11, 0xDD};
  EXPECT_EQ(std::vector<unsigned char>(cred->CredentialBlob, cred->CredentialBlob + cred->CredentialBlobSize),
            expected);
  CredFree(cred);
}

TEST(CredentialStore, TooLongValueIsRefusedBeforeTheStore) {
  CredentialStore store;
  ASSERT_TRUE(secure::set(store, "limit", "kept").ok());
  const struct {
    const char* name;
    std::string value;
  } cases[] = {
      {"1,281 single units", repeat("я", 1281)},
      {"640 pairs and one more unit", repeat("😀", 640) + "a"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto set = secure::set(store, "limit", c.value);
    EXPECT_FALSE(set.ok());
    EXPECT_EQ(set.error(),
              "Attribute 'password encoded as UTF-16' is longer than platform limit of 1280 chars");
    const auto got = secure::get(store, "limit");
    // "kept" is still there after each refusal, showing the check happens before anything is
    // written.
    ASSERT_TRUE(got.ok() && *got);
    EXPECT_EQ(**got, "kept");
  }
}

TEST(CredentialStore, MissingKeyIsNullForGetAndDelete) {
  CredentialStore store;
  // A key that was never stored gives a successful answer with no value, not an error; removing it
  // answers the same way.
  const auto never = secure::get(store, "never_set");
  EXPECT_TRUE(never.ok()) << never.error();
  EXPECT_FALSE(never->has_value());

  const auto removed_missing = secure::remove(store, "never_set");
  EXPECT_TRUE(removed_missing.ok()) << removed_missing.error();
  EXPECT_FALSE(removed_missing->has_value());

  ASSERT_TRUE(secure::set(store, "short_lived", "x").ok());
  ASSERT_TRUE(secure::remove(store, "short_lived").ok());
  CREDENTIALW* cred = nullptr;
  EXPECT_FALSE(CredReadW(L"short_lived.ru.tarnwell.zeyo", CRED_TYPE_GENERIC, 0, &cred));
  // After a real remove the record is gone from the Credential Manager itself, not only hidden by
  // the store.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_FOUND));
  const auto after = secure::get(store, "short_lived");
  EXPECT_TRUE(after.ok() && !*after);
}

TEST(CredentialStore, UndecodableBlobIsReportedNotReturned) {
  CredentialStore store;
  const struct {
    const char* name;
    std::vector<unsigned char> blob;
  } cases[] = {
      {"odd length", {0x41, 0x00, 0x42}},
      {"lone high surrogate", {0x41, 0x00, 0x00, 0xD8}},
      {"lone low surrogate", {0x00, 0xDC, 0x41, 0x00}},
      {"pair in the wrong order", {0x00, 0xDC, 0x00, 0xD8}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    plant(L"planted.ru.tarnwell.zeyo", c.blob);
    const auto got = secure::get(store, "planted");
    EXPECT_FALSE(got.ok());
    EXPECT_EQ(got.error(), "Data is not UTF-8 encoded");
  }
}

// Wine gives no way to make the store refuse; the codes a refusal carries are mapped here.
TEST(CredentialStore, SystemErrorsBecomeStorageMessages) {
  // A backend whose every operation returns the report that report_of_error builds from `code`;
  // write and erase reuse read with a scratch string.
  struct Refusing : secure::Backend {
    unsigned long code = 0;
    secure::StoreReport read(const secure::Identity&, std::string&) override {
      return zeyo::platform::windows::report_of_error(code);
    }
    secure::StoreReport write(const secure::Identity&, std::string_view) override { return read({}, unused); }
    secure::StoreReport erase(const secure::Identity&) override { return read({}, unused); }
    std::string unused;
  } store;
  const struct {
    unsigned long code;
    const char* text;  // nullptr: a null answer
  } cases[] = {
      {ERROR_NOT_FOUND, nullptr},
      {ERROR_NO_SUCH_LOGON_SESSION,
       "Couldn't access platform secure storage: Windows ERROR_NO_SUCH_LOGON_SESSION"},
      {ERROR_INVALID_PARAMETER, "Platform secure storage failure: Windows ERROR_INVALID_PARAMETER"},
      {ERROR_INVALID_FLAGS, "Platform secure storage failure: Windows ERROR_INVALID_FLAGS"},
      {ERROR_BAD_USERNAME, "Platform secure storage failure: Windows ERROR_BAD_USERNAME"},
      {ERROR_ACCESS_DENIED, "Platform secure storage failure: Windows error code 5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    store.code = c.code;
    const auto got = secure::get(store, "auth_token");
    const auto removed = secure::remove(store, "auth_token");
    // In the null case only get and remove are checked, since both answer with no value.
    if (!c.text) {
      EXPECT_TRUE(got.ok() && !*got);
      EXPECT_TRUE(removed.ok() && !*removed);
    } else {
      EXPECT_FALSE(got.ok());
      EXPECT_EQ(got.error(), c.text);
      EXPECT_EQ(removed.error(), c.text);
      // set goes through write and must carry the same message as get and remove.
      EXPECT_EQ(secure::set(store, "auth_token", "x").error(), c.text);
    }
  }
}

}  // namespace
