// Build-time tool: zeyo_asset_gen <web/dist> <output.cpp>. Reads every file under the directory (names
// starting with "." skipped), builds the asset table and writes its C++ source.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "assets/generator/table_builder.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: zeyo_asset_gen <dist directory> <output.cpp>\n";
    return 2;
  }
  const fs::path root = argv[1];
  std::vector<zeyo::assets::gen::SourceFile> files;
  std::error_code ec;
  // The error_code forms end the loop at the first failure instead of throwing; the failure is
  // reported after the loop.
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (it->path().filename().string().starts_with('.')) {
      // Stops the walk from entering a dot-named directory, so nothing beneath it is read.
      if (it->is_directory()) it.disable_recursion_pending();
      continue;
    }
    if (!it->is_regular_file()) continue;
    std::ifstream in(it->path(), std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    if (!in) {
      std::cerr << "zeyo_asset_gen: cannot read " << it->path() << "\n";
      return 1;
    }
    // The key is "/" plus the path relative to root, with forward slashes: web/dist/assets/a.js
    // gives "/assets/a.js".
    files.push_back({"/" + fs::relative(it->path(), root).generic_string(), std::move(content).str()});
  }
  if (ec) {
    std::cerr << "zeyo_asset_gen: " << root << ": " << ec.message() << "\n";
    return 1;
  }
  auto table = zeyo::assets::gen::build_table(std::move(files));
  if (!table) {
    std::cerr << "zeyo_asset_gen: " << table.error() << "\n";
    return 1;
  }
  const fs::path out_path = argv[2];
  // The source goes to a ".tmp" file and is renamed into place only after the write succeeds, so a
  // failed run leaves the earlier output untouched.
  const fs::path tmp = out_path.string() + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << zeyo::assets::gen::emit_source(*table);
    if (!out) {
      std::cerr << "zeyo_asset_gen: cannot write " << tmp << "\n";
      return 1;
    }
  }
  fs::rename(tmp, out_path);
  // There can be fewer distinct bodies than entries, since identical files share one compressed
  // body.
  std::cout << "asset table: " << table->entries.size() << " entries, " << table->distinct_bodies
            << " bodies, " << table->original_bytes << " bytes, " << table->blob.size() << " compressed\n";
  return 0;
}
