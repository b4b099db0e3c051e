// Values fixed at build time through CMake options (see CMakeLists.txt). Release builds read nothing from
// the environment for them.
#pragma once

#include <string_view>

namespace zeyo {

struct BuildConfig {
  std::string_view version;            // major.minor.patch, from config/version.json
  std::string_view service_origin;     // e.g. "http://127.0.0.1:8787" (the local stand-in by default)
  std::string_view support_address;    // shown to users who need help
  std::string_view update_feed;        // address of latest.json
  std::string_view update_public_key;  // minisign public key; empty until a release key exists
};

const BuildConfig& build_config();

}  // namespace zeyo
