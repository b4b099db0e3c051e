// The per-run bridge key: 16 random bytes as 20 Z85 characters, kept only in memory.
#pragma once

#include <string>
#include <string_view>

namespace zeyo::bridge {

// Draws from the system's secure random source; throws std::runtime_error when it is unavailable,
// since running without a key would leave the bridge open.
std::string make_bridge_key();

// Comparison whose time does not depend on where the texts differ.
bool key_matches(std::string_view expected, std::string_view given);

}  // namespace zeyo::bridge
