// What a second copy hands over to the first: its current directory, then for each argument (the
// program path included) one zero byte and the argument; all UTF-8. The same bytes travel over
// WM_COPYDATA on Windows and the per-user socket on Linux.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zeyo {

struct Handover {
  std::string directory;
  std::vector<std::string> args;

  bool operator==(const Handover&) const = default;
};

std::string encode_handover(const Handover& handover);

// Any byte string decodes: the text before the first zero byte is the directory, each zero byte starts
// one argument. Arguments that themselves contain a zero byte cannot be carried (the OS never passes one).
Handover decode_handover(std::string_view payload);

}  // namespace zeyo
