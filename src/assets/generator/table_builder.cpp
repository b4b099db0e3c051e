#include "assets/generator/table_builder.h"

#include <brotli/encode.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <set>

#include "assets/asset_hash.h"

namespace zeyo::assets::gen {
namespace {

constexpr std::size_t kKeysPerBucket = 5;

Result<std::string> compress(const std::string& content, int quality) {
  std::string out(BrotliEncoderMaxCompressedSize(content.size()) + 64, '\0');
  std::size_t size = out.size();
  if (!BrotliEncoderCompress(quality, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, content.size(),
                             reinterpret_cast<const std::uint8_t*>(content.data()), &size,
                             reinterpret_cast<std::uint8_t*>(out.data()))) {
    return error("Brotli compression failed");
  }
  out.resize(size);
  return out;
}

// Places every key or fails for this seed. slots[i] = index into `keys` of the key in slot i.
bool place(std::uint64_t seed, const std::vector<std::string>& keys, std::vector<Displacement>& displacements,
           std::vector<std::size_t>& slots) {
  const auto n = static_cast<std::uint32_t>(keys.size());
  const std::size_t bucket_count = (keys.size() + kKeysPerBucket - 1) / kKeysPerBucket;
  std::vector<KeyHashes> hashes;
  std::vector<std::vector<std::size_t>> buckets(bucket_count);
  for (std::size_t i = 0; i < keys.size(); ++i) {
    hashes.push_back(hash_key(seed, keys[i]));
    buckets[hashes.back().bucket % bucket_count].push_back(i);
  }
  std::vector<std::size_t> order(bucket_count);
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return buckets[a].size() > buckets[b].size(); });

  constexpr std::size_t kFree = static_cast<std::size_t>(-1);
  slots.assign(n, kFree);
  displacements.assign(bucket_count, Displacement{0, 0});
  std::vector<std::uint32_t> tried;
  for (std::size_t b : order) {
    const auto& members = buckets[b];
    if (members.empty()) continue;
    bool placed = false;
    for (std::uint32_t d1 = 0; d1 < n && !placed; ++d1) {
      for (std::uint32_t d2 = 0; d2 < n && !placed; ++d2) {
        tried.clear();
        for (std::size_t k : members) {
          const std::uint32_t s = slot_of(hashes[k], d1, d2, n);
          if (slots[s] != kFree || std::find(tried.begin(), tried.end(), s) != tried.end()) break;
          tried.push_back(s);
        }
        if (tried.size() != members.size()) continue;
        for (std::size_t i = 0; i < members.size(); ++i) slots[tried[i]] = members[i];
        displacements[b] = {d1, d2};
        placed = true;
      }
    }
    if (!placed) return false;
  }
  return true;
}

}  // namespace

Result<BuiltTable> build_table(std::vector<SourceFile> files, int quality) {
  std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.key < b.key; });
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (!files[i].key.starts_with('/')) return error("asset key must start with /: " + files[i].key);
    if (i && files[i].key == files[i - 1].key) return error("duplicate asset key " + files[i].key);
  }

  BuiltTable table;
  std::vector<std::string> keys;
  std::vector<std::size_t> body_of;  // per file: index into bodies
  struct Body {
    std::uint32_t offset, size, original_size;
  };
  std::vector<Body> bodies;
  std::map<std::string, std::size_t> body_index;  // identical content, one body
  for (auto& f : files) {
    table.original_bytes += f.content.size();
    auto [it, fresh] = body_index.try_emplace(f.content, bodies.size());
    if (fresh) {
      auto compressed = compress(f.content, quality);
      if (!compressed) return error(compressed.error());
      if (table.blob.size() + compressed->size() > UINT32_MAX) return error("assets too large");
      bodies.push_back({static_cast<std::uint32_t>(table.blob.size()),
                        static_cast<std::uint32_t>(compressed->size()),
                        static_cast<std::uint32_t>(f.content.size())});
      table.blob += *compressed;
    }
    body_of.push_back(it->second);
    keys.push_back(std::move(f.key));
  }
  table.distinct_bodies = bodies.size();
  if (keys.empty()) return table;

  std::vector<std::size_t> slots;
  for (std::uint64_t seed = 1;; ++seed) {
    if (place(seed, keys, table.displacements, slots)) {
      table.seed = seed;
      break;
    }
    if (seed > 100000) return error("no perfect hash found");
  }
  for (std::size_t k : slots) table.keys.push_back(keys[k]);
  for (std::size_t i = 0; i < slots.size(); ++i) {
    const Body& b = bodies[body_of[slots[i]]];
    table.entries.push_back(Entry{table.keys[i], b.offset, b.size, b.original_size});
  }
  return table;
}

std::string emit_source(const BuiltTable& table) {
  std::string out =
      "// Generated from web/dist by zeyo_asset_gen; do not edit.\n"
      "#include \"assets/asset_table.h\"\n\n"
      "namespace zeyo::assets {\nnamespace {\n\n";
  // The blob as one string literal: printable ASCII as is, everything else as three-digit octal escapes
  // (which never swallow a following digit).
  out += "constexpr char kBlob[] =\n    \"";
  std::size_t column = 0;
  for (unsigned char c : table.blob) {
    if (column > 100) {
      out += "\"\n    \"";
      column = 0;
    }
    if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\' && c != '?') {
      out.push_back(static_cast<char>(c));
      column += 1;
    } else {
      const char esc[] = {'\\', static_cast<char>('0' + (c >> 6)), static_cast<char>('0' + ((c >> 3) & 7)),
                          static_cast<char>('0' + (c & 7))};
      out.append(esc, 4);
      column += 4;
    }
  }
  out += "\";\n\n";
  out += "constexpr Displacement kDisplacements[] = {\n";
  for (const auto& d : table.displacements) {
    out += "    {" + std::to_string(d.d1) + "u, " + std::to_string(d.d2) + "u},\n";
  }
  if (table.displacements.empty()) out += "    {0u, 0u},\n";
  out += "};\n\nconstexpr Entry kEntries[] = {\n";
  for (const auto& e : table.entries) {
    std::string key;
    for (char c : e.key) {
      if (c == '"' || c == '\\') key.push_back('\\');
      key.push_back(c);
    }
    out += "    {\"" + key + "\", " + std::to_string(e.offset) + "u, " + std::to_string(e.size) + "u, " +
           std::to_string(e.original_size) + "u},\n";
  }
  if (table.entries.empty()) out += "    {\"\", 0u, 0u, 0u},\n";
  out += "};\n\n}  // namespace\n\n";
  out +=
      "const AssetTable& embedded_assets() {\n  static const AssetTable kTable{" +
      std::to_string(table.seed) + "ull, std::span(kDisplacements, " +
      std::to_string(table.displacements.size()) + "), std::span(kEntries, " +
      std::to_string(table.entries.size()) +
      "), std::string_view(kBlob, sizeof kBlob - 1)};\n  return kTable;\n}\n\n}  // namespace zeyo::assets\n";
  return out;
}

}  // namespace zeyo::assets::gen
