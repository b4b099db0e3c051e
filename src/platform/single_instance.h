// One running copy per user. The first copy owns a per-user endpoint named from the application
// identifier; a later copy hands its arguments over to it and exits.
//   Windows: named mutex <id>-sim; a hidden top-level window of class <id>-sic and title <id>-siw (not a
//            message-only one: FindWindowW does not see those) that takes WM_COPYDATA tag 1543.
//   Linux:   flock on <runtime dir>/<id>-sim.lock, Unix socket <runtime dir>/<id>-sic.sock.
#pragma once

#include <functional>
#include <string>

#include "lib/result.h"

namespace zeyo::platform {

class SingleInstance {
 public:
  enum class Role { kFirst, kSecond };
  // Called on the UI thread with each hand-over payload the first copy receives (lib/handover.h decodes it).
  using Receiver = std::function<void(std::string payload)>;

  virtual ~SingleInstance() = default;

  // Tries to become the first copy. As the first copy the endpoint is opened and kept for the life of
  // the object, and `receiver` gets every later hand-over. An error means the check itself failed.
  virtual Result<Role> claim(Receiver receiver) = 0;

  // As a second copy: looks the first copy's endpoint up as retry_handover (lib/handover.h) schedules it and
  // delivers `payload`. False when the first copy could not be found or did not take the payload.
  virtual bool hand_over(const std::string& payload) = 0;
};

}  // namespace zeyo::platform
