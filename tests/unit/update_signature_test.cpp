// Installer signatures: real minisign keys and signatures against our Ed25519 check.
#include <gtest/gtest.h>

#include "unit/update_test_keys.h"
#include "updates/minisign.h"

namespace zeyo::updates {
namespace {

// A fixed byte buffer that is signed as installer data; one test flips its last bit to make a
// tampered copy.
const std::vector<unsigned char> kInstaller = {'M', 'Z', 0x90, 0, 3, 0, 0, 0, 4, 0, 0, 0, 0xff, 0xff};

// Every test gets a fresh key pair from the minisign tool in its own folder. SetUp stops the test
// if the tool failed, so a missing tool is not reported as a failed signature check.
class UpdateSignature : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(keys_.ok()) << "minisign could not make a key pair"; }
  test::MinisignKeys keys_;
};

TEST_F(UpdateSignature, PublicKeyIsTheBase64OfTheTwoLineKeyFile) {
  EXPECT_EQ(keys_.public_key().size(), 152u);
  EXPECT_TRUE(parse_public_key(keys_.public_key()));
  // Refused: empty text, text with characters outside base64, and valid base64 of a file that has
  // only one line.
  for (const std::string& bad :
       {std::string(), std::string("not base64 !!"), test::MinisignKeys::base64("one line")})
    EXPECT_FALSE(parse_public_key(bad)) << bad;
}

TEST_F(UpdateSignature, GenuineSignaturesOfBothKindsVerify) {
  const auto key = parse_public_key(keys_.public_key());
  ASSERT_TRUE(key);
  // false asks minisign for a signature over the data's hash, true (-l) for one over the data
  // itself; the check must accept both.
  for (bool legacy : {false, true}) {
    const auto sig = keys_.sign(kInstaller, legacy);
    ASSERT_FALSE(sig.empty());
    const auto s = verify_signature(*key, sig, kInstaller);
    EXPECT_TRUE(s) << (legacy ? "legacy: " : "prehashed: ") << s.error();
  }
}

TEST_F(UpdateSignature, EveryRejectionNamesTheSignature) {
  const auto key = parse_public_key(keys_.public_key());
  ASSERT_TRUE(key);
  const auto sig = keys_.sign(kInstaller);
  auto tampered = kInstaller;
  tampered.back() ^= 1;
  // Another key of the same shape signing the same file.
  test::MinisignKeys other;
  ASSERT_TRUE(other.ok());
  // The same signature with its trusted comment changed.
  std::string file = test::MinisignKeys::unbase64(sig);
  // Changes the 9-character trusted comment in place. Minisign's global signature covers the
  // trusted comment, so the otherwise untouched file must now fail.
  file.replace(file.find("zeyo test"), 9, "zeyo TEST");
  struct Case {
    const char* what;
    std::string signature;
    std::vector<unsigned char> data;
  };
  const Case cases[] = {
      {"tampered installer", sig, tampered},
      {"other key", other.sign(kInstaller), kInstaller},
      {"forged trusted comment", test::MinisignKeys::base64(file), kInstaller},
      {"not a signature file", test::MinisignKeys::base64("hello\nworld\n"), kInstaller},
  };
  for (const auto& c : cases) {
    const auto s = verify_signature(*key, c.signature, c.data);
    ASSERT_FALSE(s) << c.what;
    // Searching for "ignature" without its first letter accepts both "Signature" and "signature"
    // in the message.
    EXPECT_NE(s.error().find("ignature"), std::string::npos) << c.what << ": " << s.error();
  }
}

TEST_F(UpdateSignature, UndecodableSignatureSaysSoWithTheText) {
  const auto key = parse_public_key(keys_.public_key());
  ASSERT_TRUE(key);
  const auto s = verify_signature(*key, "%%%not-base64", kInstaller);
  ASSERT_FALSE(s);
  // rfind at position 0 succeeds only if the error starts with this text; anything appended after
  // it is allowed.
  EXPECT_EQ(s.error().rfind("The signature %%%not-base64 could not be decoded, please check if it is a valid "
                            "base64 string.",
                            0),
            0u)
      << s.error();
}

}  // namespace
}  // namespace zeyo::updates
