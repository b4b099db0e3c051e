// The interface's files, compiled into the executable: a perfect-hash map from URL path ("/index.html")
// to a Brotli-compressed body. Identical files share one body. Built by src/assets/generator from
// web/dist; nothing is read from disk at run time.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "lib/result.h"

namespace zeyo::assets {

struct Displacement {
  std::uint32_t d1, d2;
};

struct Entry {
  std::string_view key;  // URL path, always starting with "/"
  std::uint32_t offset;  // of the compressed body in the blob
  std::uint32_t size;    // compressed
  std::uint32_t original_size;
};

struct Asset {
  std::string_view key;
  std::string_view compressed;
  std::uint32_t original_size;
};

struct AssetTable {
  std::uint64_t seed;
  std::span<const Displacement> displacements;
  std::span<const Entry> entries;  // in slot order
  std::string_view blob;

  // Exact lookup in constant time.
  std::optional<Asset> find(std::string_view key) const;
};

// The table generated from web/dist (defined in the generated asset_table_data.cpp).
const AssetTable& embedded_assets();

Result<std::string> decompress(const Asset& asset);

}  // namespace zeyo::assets
