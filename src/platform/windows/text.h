// UTF-8 (the core's text) to and from UTF-16 (Win32's text).
#pragma once

#include <string>
#include <string_view>

namespace zeyo::platform::windows {

// Invalid UTF-8 becomes U+FFFD rather than failing: these are names and paths, not secrets.
std::wstring widen(std::string_view utf8);
// Lone surrogates become U+FFFD.
std::string narrow(std::wstring_view utf16);

// Full path of the running executable.
std::wstring executable_path();

}  // namespace zeyo::platform::windows
