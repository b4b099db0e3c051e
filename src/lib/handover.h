// What a second copy hands over to the first: its current directory, then for each argument (the
// program path included) one zero byte and the argument; all UTF-8. The same bytes travel over
// WM_COPYDATA on Windows and the per-user socket on Linux.
#pragma once

#include <chrono>
#include <functional>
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

// A second copy looks for the first copy's endpoint this many times, this far apart, then gives up and
// ends quietly (a first copy still starting up gets a second to open it).
inline constexpr int kHandoverTries = 40;
inline constexpr std::chrono::milliseconds kHandoverPause{25};

// Calls `attempt` until it succeeds, at most kHandoverTries times, with `pause(kHandoverPause)` between
// tries; true when one succeeded. The pause is passed in so the schedule can be checked without waiting.
bool retry_handover(const std::function<bool()>& attempt,
                    const std::function<void(std::chrono::milliseconds)>& pause);

}  // namespace zeyo
