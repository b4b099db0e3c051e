// Z85 text encoding of binary data (4 bytes ↔ 5 characters), used for the per-run bridge key.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zeyo::bridge {

// Empty result when the size is not a multiple of 4.
std::optional<std::string> z85_encode(const std::uint8_t* data, std::size_t size);
// Empty result when the text length is not a multiple of 5 or holds a foreign character.
std::optional<std::vector<std::uint8_t>> z85_decode(std::string_view text);

}  // namespace zeyo::bridge
