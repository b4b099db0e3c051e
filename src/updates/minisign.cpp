/*
 * Verifies downloads against a minisign key using libsodium. The key and the signature both arrive
 * as base64 of the whole text file; that text is split into lines, and the second line (and, for
 * signatures, the fourth) is decoded again into raw fields. verify_signature checks the key id,
 * then the Ed25519 signature over the data or its BLAKE2b hash, then the global signature over the
 * signature and the trusted comment. Each failure returns its own text.
 */
#include "updates/minisign.h"

#include <sodium.h>

#include <cstring>
#include <optional>
#include <vector>

namespace zeyo::updates {
namespace {

std::optional<std::vector<unsigned char>> from_base64(std::string_view text) {
  // The buffer holds 3 bytes for each 4 characters plus some spare room; sodium_base642bin reports
  // the real length through len.
  std::vector<unsigned char> out(text.size() / 4 * 3 + 3);
  std::size_t len = 0;
  const char* end = nullptr;
  // Whitespace is skipped, and end must reach the end of the text, so trailing garbage fails
  // instead of being ignored.
  if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), " \t\r\n", &len, &end,
                        sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size())
    return std::nullopt;
  out.resize(len);
  return out;
}

std::vector<std::string_view> lines(std::string_view text) {
  std::vector<std::string_view> out;
  while (!text.empty()) {
    const auto nl = text.find('\n');
    auto line = text.substr(0, nl);
    // Strips a carriage return so CRLF files split the same way. A final newline adds no empty
    // line, because the loop stops on empty text.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    out.push_back(line);
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  return out;
}

constexpr std::string_view kUntrusted = "untrusted comment: ";
constexpr std::string_view kTrusted = "trusted comment: ";

bool ready() {
  // sodium_init runs once, and its result is cached for later calls.
  static const bool ok = sodium_init() >= 0;
  return ok;
}

}  // namespace

Result<PublicKey> parse_public_key(std::string_view base64_file) {
  const auto file = from_base64(base64_file);
  if (!file) return error("The update public key is not valid base64");
  const std::string text(file->begin(), file->end());
  const auto ls = lines(text);
  if (ls.size() < 2 || !ls[0].starts_with(kUntrusted))
    return error("The update public key is not a minisign public key file");
  const auto raw = from_base64(ls[1]);
  // The raw key is a 2-byte algorithm tag, an 8-byte key id and a 32-byte Ed25519 key: 42 bytes in
  // all.
  if (!raw || raw->size() != 42 || (*raw)[0] != 'E' || (*raw)[1] != 'd')
    return error("The update public key is not an Ed25519 minisign key");
  PublicKey key;
  std::memcpy(key.key_id.data(), raw->data() + 2, 8);
  std::memcpy(key.key.data(), raw->data() + 10, 32);
  return key;
}

Status verify_signature(const PublicKey& key, std::string_view base64_signature,
                        std::span<const unsigned char> data) {
  if (!ready()) return error("The signature could not be checked: the crypto library did not start");
  const auto file = from_base64(base64_signature);
  if (!file)
    return error("The signature " + std::string(base64_signature) +
                 " could not be decoded, please check if it is a valid base64 string. It must be the "
                 "contents of the installer's minisign signature file, encoded as base64.");
  const std::string text(file->begin(), file->end());
  const auto ls = lines(text);
  if (ls.size() < 4 || !ls[0].starts_with(kUntrusted) || !ls[2].starts_with(kTrusted))
    return error("The signature file is malformed: expected a minisign signature with a trusted comment");
  const auto sig = from_base64(ls[1]);
  const auto global = from_base64(ls[3]);
  // 74 is the 2-byte tag, the 8-byte key id and a crypto_sign_BYTES (64-byte) signature. The
  // global signature is a bare 64-byte signature.
  if (!sig || sig->size() != 74 || !global || global->size() != crypto_sign_BYTES)
    return error("The signature file is malformed: wrong signature length");
  // The tag ED marks a prehashed signature and Ed a plain one; any other tag is rejected.
  const bool prehashed = (*sig)[0] == 'E' && (*sig)[1] == 'D';
  if (!prehashed && !((*sig)[0] == 'E' && (*sig)[1] == 'd'))
    return error("The signature uses an unsupported algorithm");
  // A key id mismatch fails before any cryptographic work, with its own message.
  if (std::memcmp(sig->data() + 2, key.key_id.data(), 8) != 0)
    return error("The signature was made with another key than this build trusts");
  const unsigned char* signature = sig->data() + 10;
  int bad;
  if (prehashed) {
    unsigned char hash[crypto_generichash_BYTES_MAX];
    // Unkeyed BLAKE2b at its maximum output length, crypto_generichash_BYTES_MAX, which is what
    // the prehashed signature covers.
    crypto_generichash(hash, sizeof hash, data.data(), data.size(), nullptr, 0);
    bad = crypto_sign_verify_detached(signature, hash, sizeof hash, key.key.data());
  } else {
    bad = crypto_sign_verify_detached(signature, data.data(), data.size(), key.key.data());
  }
  if (bad) return error("The signature does not match the downloaded file");
  // The trusted comment is signed together with the signature; a changed comment means a forged file.
  std::vector<unsigned char> signed_comment(signature, signature + crypto_sign_BYTES);
  const auto comment = ls[2].substr(kTrusted.size());
  signed_comment.insert(signed_comment.end(), comment.begin(), comment.end());
  if (crypto_sign_verify_detached(global->data(), signed_comment.data(), signed_comment.size(),
                                  key.key.data()))
    return error("The signature's trusted comment does not match its global signature");
  return {};
}

}  // namespace zeyo::updates
