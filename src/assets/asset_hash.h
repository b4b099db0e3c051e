// The hash shared by the asset table generator and the lookup: both must agree bit for bit.
#pragma once

#include <cstdint>
#include <string_view>

namespace zeyo::assets {

struct KeyHashes {
  std::uint32_t bucket, f1, f2;
};

constexpr std::uint64_t mix64(std::uint64_t x) {  // splitmix64 finaliser
  x ^= x >> 30;
  x *= 0xbf58476d1ce4e5b9ULL;
  x ^= x >> 27;
  x *= 0x94d049bb133111ebULL;
  return x ^ (x >> 31);
}

constexpr KeyHashes hash_key(std::uint64_t seed, std::string_view key) {
  std::uint64_t h = 0xcbf29ce484222325ULL ^ mix64(seed);  // FNV-1a over a seeded basis
  for (char c : key) {
    h ^= static_cast<unsigned char>(c);
    h *= 0x100000001b3ULL;
  }
  const std::uint64_t a = mix64(h);
  const std::uint64_t b = mix64(h + 0x9e3779b97f4a7c15ULL);
  return {static_cast<std::uint32_t>(a >> 32), static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(b)};
}

// Slot of a key in a table of `n` entries, given its bucket's displacement pair.
constexpr std::uint32_t slot_of(const KeyHashes& h, std::uint32_t d1, std::uint32_t d2, std::uint32_t n) {
  return static_cast<std::uint32_t>((std::uint64_t{d2} + std::uint64_t{h.f1} * d1 + h.f2) % n);
}

}  // namespace zeyo::assets
