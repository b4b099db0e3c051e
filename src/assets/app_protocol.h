// Answers requests to the app scheme (zeyo-app://localhost/...) from the asset table. Only the path
// counts; any path resolves to some asset, unknown ones to the main page (the page routes by itself).
#pragma once

#include <string>
#include <string_view>

#include "assets/asset_table.h"
#include "lib/result.h"

namespace zeyo::assets {

// One trailing "/" dropped, then percent-decoded; malformed escapes stay as they are and bytes that are
// not UTF-8 become U+FFFD.
std::string decode_request_path(std::string_view path);

// The key to serve for a request path: "/" + name, else + ".html", else + "/index.html", else
// "/index.html"; the empty path names "index.html".
std::string resolve_key(const AssetTable& table, std::string_view request_path);

// By signature of the body first (images, audio, video, fonts, archives), then by the last extension of
// the key; ".svg" is always "image/svg+xml".
std::string content_type(std::string_view key, std::string_view body);

struct AssetResponse {
  std::string key;
  std::string content_type;
  std::string body;
};

// Fails only for a body that does not decompress (cannot happen with a table from the build).
Result<AssetResponse> serve(const AssetTable& table, std::string_view request_path);

}  // namespace zeyo::assets
