/*
 * Makes the per-run bridge key from the system's secure random source and compares candidate keys
 * against it. The raw bytes are wiped once encoded. key_matches folds every byte difference into
 * one value, so it reads the whole text before answering.
 */
#include "lib/bridge/key.h"

#include <cstdint>
#include <stdexcept>

#include "lib/bridge/z85.h"
#include "lib/secure_storage.h"

#ifdef _WIN32
// bcrypt.h needs windows.h first.
// clang-format off
#include <windows.h>
#include <bcrypt.h>
// clang-format on
#else
#include <sys/random.h>

#include <cerrno>
#endif

namespace zeyo::bridge {
namespace {

void fill_random(std::uint8_t* buf, std::size_t size) {
#ifdef _WIN32
  if (BCryptGenRandom(nullptr, buf, ULONG(size), BCRYPT_USE_SYSTEM_PREFERRED_RNG) != 0)
    throw std::runtime_error("secure random source unavailable");
#else
  std::size_t got = 0;
  // Loops because getrandom can return fewer bytes than asked for. An interruption (EINTR)
  // retries; any other error throws.
  while (got < size) {
    const ssize_t n = getrandom(buf + got, size - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("secure random source unavailable");
    }
    got += std::size_t(n);
  }
#endif
}

}  // namespace

std::string make_bridge_key() {
  std::uint8_t raw[16];
  fill_random(raw, sizeof raw);
  // 16 bytes is a multiple of 4, so Z85 encodes them to 20 characters.
  auto key = z85_encode(raw, sizeof raw);
  zeyo::secure::wipe(raw, sizeof raw);
  return *key;
}

bool key_matches(std::string_view expected, std::string_view given) {
  // An empty expected key never matches, so an unset key cannot be satisfied by an empty one.
  if (expected.empty() || expected.size() != given.size()) return false;
  unsigned char diff = 0;
  for (std::size_t i = 0; i < expected.size(); ++i)
    diff |= static_cast<unsigned char>(expected[i] ^ given[i]);
  return diff == 0;
}

}  // namespace zeyo::bridge
