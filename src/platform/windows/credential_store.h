// The Windows Credential Manager as the secure storage backend: one generic credential per key.
#pragma once

#include "lib/secure_storage.h"

namespace zeyo::platform::windows {

class CredentialStore final : public zeyo::secure::Backend {
 public:
  zeyo::secure::Outcome read(const zeyo::secure::Identity& id, std::string& value_out) override;
  zeyo::secure::Outcome write(const zeyo::secure::Identity& id, std::string_view value) override;
  zeyo::secure::Outcome erase(const zeyo::secure::Identity& id) override;
};

}  // namespace zeyo::platform::windows
