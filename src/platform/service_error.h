// How a desktop service (notifications, the dock's badge) reports a failure to the portable core, which
// words it for the page: whether the service could not be reached at all, took the request and failed, or
// does not exist on this system.
#pragma once

#include <string>

namespace zeyo::platform {

struct ServiceError {
  enum class Kind { kUnreachable, kFailed, kUnsupported };
  Kind kind = Kind::kFailed;
  std::string message;  // the system's own text, passed through
};

}  // namespace zeyo::platform
