/*
 * Converts between bytes and base-85 text. Each big-endian group of four bytes becomes five
 * alphabet characters, most significant digit first, and decoding reverses this. Decoding looks
 * characters up in a 256-entry table built at compile time from the same alphabet, so both
 * directions share one digit order. Neither direction pads, so lengths must already be whole
 * groups.
 */
#include "lib/bridge/z85.h"

#include <array>

namespace zeyo::bridge {
namespace {

constexpr std::string_view kAlphabet =
    "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-:+=^!/*?&<>()[]{}@%$#";

constexpr std::array<int, 256> make_decoder() {
  std::array<int, 256> t{};
  // -1 marks every byte outside the alphabet, and z85_decode rejects any character that maps to
  // it.
  for (auto& v : t) v = -1;
  for (std::size_t i = 0; i < kAlphabet.size(); ++i) t[static_cast<unsigned char>(kAlphabet[i])] = int(i);
  return t;
}
constexpr auto kDecoder = make_decoder();

}  // namespace

std::optional<std::string> z85_encode(const std::uint8_t* data, std::size_t size) {
  if (size % 4 != 0) return std::nullopt;
  std::string out;
  out.reserve(size / 4 * 5);
  for (std::size_t i = 0; i < size; i += 4) {
    std::uint32_t v = (std::uint32_t(data[i]) << 24) | (std::uint32_t(data[i + 1]) << 16) |
                      (std::uint32_t(data[i + 2]) << 8) | data[i + 3];
    char chunk[5];
    // Digits are filled from the right by repeated division; e.g. v = 85 gives digit indices 0, 0,
    // 0, 1, 0.
    for (int k = 4; k >= 0; --k) {
      chunk[k] = kAlphabet[v % 85];
      v /= 85;
    }
    out.append(chunk, 5);
  }
  return out;
}

std::optional<std::vector<std::uint8_t>> z85_decode(std::string_view text) {
  if (text.size() % 5 != 0) return std::nullopt;
  std::vector<std::uint8_t> out;
  out.reserve(text.size() / 5 * 4);
  for (std::size_t i = 0; i < text.size(); i += 5) {
    std::uint64_t v = 0;
    for (std::size_t k = 0; k < 5; ++k) {
      const int d = kDecoder[static_cast<unsigned char>(text[i + k])];
      if (d < 0) return std::nullopt;
      // Five digits can reach 85^5 − 1 = 4,437,053,124, above the 32-bit range, which is why v is
      // 64-bit before the range check.
      v = v * 85 + std::uint64_t(d);
    }
    if (v > 0xFFFFFFFFu) return std::nullopt;  // "#####" and friends overflow 32 bits
    for (int k = 3; k >= 0; --k) out.push_back(std::uint8_t(v >> (8 * k)));
  }
  return out;
}

}  // namespace zeyo::bridge
