/*
 * Serialises the directory and arguments a second copy passes to the first copy. It also retries
 * finding the first copy on a fixed schedule.
 */
#include "lib/handover.h"

namespace zeyo {

std::string encode_handover(const Handover& handover) {
  std::string out = handover.directory;
  for (const auto& arg : handover.args) {
    out.push_back('\0');
    out += arg;
  }
  return out;
}

Handover decode_handover(std::string_view payload) {
  Handover result;
  auto zero = payload.find('\0');
  result.directory = std::string(payload.substr(0, zero));
  // Each remaining zero byte yields one argument; e.g. "d\0a\0" decodes to directory "d" and
  // arguments "a" and "".
  while (zero != std::string_view::npos) {
    payload.remove_prefix(zero + 1);
    zero = payload.find('\0');
    result.args.emplace_back(payload.substr(0, zero));
  }
  return result;
}

bool retry_handover(const std::function<bool()>& attempt,
                    const std::function<void(std::chrono::milliseconds)>& pause) {
  for (int tried = 1; tried <= kHandoverTries; ++tried) {
    if (attempt()) return true;
    // There is no pause after the last failure, so the schedule is 40 tries with 39 pauses.
    if (tried < kHandoverTries) pause(kHandoverPause);
  }
  return false;
}

}  // namespace zeyo
