// Start with the system: the user's Run value plus the approval value that the system's start-up
// settings switch on and off.
#pragma once

#include <vector>

#include "platform/autostart.h"

namespace zeyo::platform::windows {

inline constexpr wchar_t kRunKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr wchar_t kApprovalKey[] =
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";

// The approval value we write: 2 (approved) and eleven zero bytes.
std::vector<unsigned char> approved_value();

// A value shorter than eight bytes, or whose last eight bytes are zero, leaves the entry approved;
// switched-off entries carry the time of switching off there.
bool approval_allows(const std::vector<unsigned char>& value);

class RegistryAutostart final : public zeyo::platform::Autostart {
 public:
  Status enable(const std::string& executable) override;
  Status disable() override;
  Result<bool> is_enabled() override;
};

}  // namespace zeyo::platform::windows
