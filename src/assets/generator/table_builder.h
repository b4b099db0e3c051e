// Builds the asset table at build time: Brotli bodies, identical files stored once, a perfect-hash index
// (hash and displace: one displacement pair per bucket of about five keys), and the C++ source that
// compiles it into the executable.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "assets/asset_table.h"
#include "lib/result.h"

namespace zeyo::assets::gen {

struct SourceFile {
  std::string key;  // "/assets/main-X.js"
  std::string content;
};

struct BuiltTable {
  BuiltTable() = default;
  BuiltTable(BuiltTable&&) = default;
  BuiltTable& operator=(BuiltTable&&) = default;
  BuiltTable(const BuiltTable&) = delete;  // entries view into keys

  std::uint64_t seed = 0;
  std::vector<Displacement> displacements;
  std::vector<std::string> keys;  // in slot order
  std::vector<Entry> entries;     // in slot order; keys point into `keys`
  std::string blob;               // distinct compressed bodies, back to back
  std::size_t original_bytes = 0;
  std::size_t distinct_bodies = 0;

  AssetTable view() const { return AssetTable{seed, displacements, entries, blob}; }
};

// `quality` is Brotli's 0..11.
Result<BuiltTable> build_table(std::vector<SourceFile> files, int quality = 11);

// C++ source defining zeyo::assets::embedded_assets() for `table`.
std::string emit_source(const BuiltTable& table);

}  // namespace zeyo::assets::gen
