/*
 * Looks up a key in the generated perfect-hash table and inflates its Brotli body. find hashes the
 * key with the table's seed, takes its bucket's displacement pair and reads the one slot that pair
 * gives. decompress expands the blob slice that entry names.
 */
#include "assets/asset_table.h"

#include <brotli/decode.h>

#include "assets/asset_hash.h"

namespace zeyo::assets {

std::optional<Asset> AssetTable::find(std::string_view key) const {
  if (entries.empty() || displacements.empty()) return std::nullopt;
  const KeyHashes h = hash_key(seed, key);
  const Displacement& d = displacements[h.bucket % displacements.size()];
  const Entry& e = entries[slot_of(h, d.d1, d.d2, static_cast<std::uint32_t>(entries.size()))];
  // Every slot holds some key, so an absent key is caught by comparing it with the stored one.
  if (e.key != key) return std::nullopt;
  return Asset{e.key, blob.substr(e.offset, e.size), e.original_size};
}

Result<std::string> decompress(const Asset& asset) {
  std::string out(asset.original_size, '\0');
  std::size_t out_size = out.size();
  const auto status = BrotliDecoderDecompress(asset.compressed.size(),
                                              reinterpret_cast<const std::uint8_t*>(asset.compressed.data()),
                                              &out_size, reinterpret_cast<std::uint8_t*>(out.data()));
  // A body that decodes to any size other than the recorded one counts as corrupt.
  if (status != BROTLI_DECODER_RESULT_SUCCESS || out_size != asset.original_size) {
    return error("corrupt asset body: " + std::string(asset.key));
  }
  return out;
}

}  // namespace zeyo::assets
