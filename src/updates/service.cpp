#include "updates/service.h"

#include <sys/stat.h>

#include <fstream>

#include "updates/minisign.h"

namespace zeyo::updates {

Result<nlohmann::json> UpdateService::check(std::stop_token stop) {
  auto body = http_get(config_.feed_url, "application/json", {{}, {}, stop});
  if (!body) return error(body.error());
  auto offer = newer_offer(std::string_view(reinterpret_cast<const char*>(body->data()), body->size()),
                           config_.current_version, config_.target);
  if (!offer) return error(offer.error());
  if (!*offer) return nlohmann::json(nullptr);
  std::lock_guard lock(mutex_);
  const int id = next_++;
  const Offer& o = updates_.emplace(id, std::move(**offer)).first->second;
  return nlohmann::json{{"rid", id},
                        {"version", o.version},
                        {"currentVersion", config_.current_version},
                        {"date", o.date ? nlohmann::json(*o.date) : nlohmann::json(nullptr)},
                        {"body", o.notes ? nlohmann::json(*o.notes) : nlohmann::json(nullptr)},
                        {"rawJson", o.raw}};
}

Result<int> UpdateService::download(int update, const FetchProgress& progress) {
  std::string url, signature;
  {
    std::lock_guard lock(mutex_);
    auto it = updates_.find(update);
    if (it == updates_.end()) return error("Unknown update handle " + std::to_string(update));
    url = it->second.url;
    signature = it->second.signature;
  }
  if (config_.public_key.empty())
    return error("The update signature cannot be checked: this build has no update public key");
  auto key = parse_public_key(config_.public_key);
  if (!key) return error("The update signature cannot be checked: " + key.error());
  auto bytes = http_get(url, "application/octet-stream", progress);
  if (!bytes) return error(bytes.error());
  if (progress.stop.stop_requested()) return error(std::string(kStopped));
  if (auto s = verify_signature(*key, signature, *bytes); !s) return error(s.error());
  std::lock_guard lock(mutex_);
  if (!updates_.count(update)) return error("The update was closed while it was downloading");
  const int id = next_++;
  bytes_.emplace(id, std::make_pair(update, std::move(*bytes)));
  return id;
}

Result<std::pair<std::filesystem::path, Installer>> UpdateService::save_installer(
    int update, int bytes, const std::filesystem::path& folder, std::stop_token stop) {
  std::vector<unsigned char> data;
  std::string url;
  {
    std::lock_guard lock(mutex_);
    auto u = updates_.find(update);
    auto b = bytes_.find(bytes);
    if (u == updates_.end()) return error("Unknown update handle " + std::to_string(update));
    if (b == bytes_.end() || b->second.first != update)
      return error("Unknown download handle " + std::to_string(bytes) + " for this update");
    data = b->second.second;
    url = u->second.url;
  }
  auto installer = read_installer(std::move(data), url);
  if (!installer) return error(installer.error());
  if (stop.stop_requested()) return error(std::string(kStopped));
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return error("Could not create the update folder " + folder.string() + ": " + ec.message());
  ::chmod(folder.c_str(), 0700);
  // safe_file_name keeps a bare name, so the file cannot land outside the folder.
  const auto path = folder / installer->file_name;
  const auto part = folder / (installer->file_name + ".part");
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(installer->bytes.data()),
              static_cast<std::streamsize>(installer->bytes.size()));
    if (!out.flush()) return error("Could not write the update to " + part.string());
  }
  std::filesystem::rename(part, path, ec);
  if (ec) return error("Could not write the update to " + path.string() + ": " + ec.message());
  return std::make_pair(path, std::move(*installer));
}

void UpdateService::close(int handle) {
  std::lock_guard lock(mutex_);
  if (updates_.erase(handle)) {
    std::erase_if(bytes_, [&](const auto& kv) { return kv.second.first == handle; });
    return;
  }
  bytes_.erase(handle);
}

}  // namespace zeyo::updates
