// Checking files against a minisign public key (Ed25519; plain or BLAKE2b-prehashed signatures).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "lib/result.h"

namespace zeyo::updates {

struct PublicKey {
  std::array<unsigned char, 8> key_id{};
  std::array<unsigned char, 32> key{};
};

// `base64_file` is the Base64 form of the whole two-line public-key file, as the build configuration holds
// it.
Result<PublicKey> parse_public_key(std::string_view base64_file);

// `base64_signature` is the Base64 form of the whole signature file. Every failure's text names the
// signature.
Status verify_signature(const PublicKey& key, std::string_view base64_signature,
                        std::span<const unsigned char> data);

}  // namespace zeyo::updates
