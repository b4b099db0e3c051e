// The Windows Credential Manager as the secure storage backend: one generic credential per key.
#pragma once

#include "lib/secure_storage.h"

namespace zeyo::platform::windows {

// What a failed Credential Manager call's error code means to the secure commands.
zeyo::secure::StoreReport report_of_error(unsigned long code);

class CredentialStore final : public zeyo::secure::Backend {
 public:
  zeyo::secure::StoreReport read(const zeyo::secure::Identity& id, std::string& value_out) override;
  zeyo::secure::StoreReport write(const zeyo::secure::Identity& id, std::string_view value) override;
  zeyo::secure::StoreReport erase(const zeyo::secure::Identity& id) override;
};

}  // namespace zeyo::platform::windows
