/*
 * UpdateService keeps, under one mutex, the offers found by check and the verified files made by
 * download, each under its own number from the shared counter next_. The expected order is check,
 * then download with the offer's handle, then save_installer with both handles, and optionally
 * remember_handed_over. close drops an offer together with its files, or a single file. Downloads
 * land in a private folder as .part files, are verified where they lie and are renamed to
 * verified-<id>; close and the destructor delete them. The handed-over record in the same folder
 * hides an offer this running version already passed on.
 */
#include "updates/service.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <span>

#include "updates/minisign.h"

namespace zeyo::updates {
namespace {

namespace fs = std::filesystem;

constexpr const char* kHandedOver = "handed-over.json";

// A chmod error is ignored, and only a failed create stops the caller. The 0700 mode is set on
// each call, on an existing folder as well.
Status make_private_folder(const fs::path& folder) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return error("Could not create the update folder " + folder.string() + ": " + ec.message());
  ::chmod(folder.c_str(), 0700);
  return Status::success();
}

// The file is checked where it lies, mapped rather than read into memory.
Status verify_file(const PublicKey& key, const std::string& signature, const fs::path& path) {
  // The descriptor is closed right after mmap, because the mapping stays valid after close.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return error("Could not read the update from " + path.string());
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    ::close(fd);
    return error("Could not read the update from " + path.string());
  }
  const auto size = static_cast<std::size_t>(st.st_size);
  // An empty file is not mapped, since mmap rejects a length of 0; verification then runs on an
  // empty span.
  void* map = size ? ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0) : nullptr;
  ::close(fd);
  if (size && map == MAP_FAILED) return error("Could not read the update from " + path.string());
  auto verified = verify_signature(key, signature, std::span(static_cast<const unsigned char*>(map), size));
  if (size) ::munmap(map, size);
  return verified;
}

void remove_quietly(const fs::path& path) {
  std::error_code ec;
  fs::remove(path, ec);
}

}  // namespace

UpdateService::~UpdateService() {
  // Only files are removed, because offers hold nothing on disk.
  for (const auto& [handle, file] : files_) remove_quietly(file.second);
}

bool UpdateService::handed_over(const std::string& version) const {
  // Without a folder nothing is ever recorded, so nothing counts as handed over.
  if (config_.folder.empty()) return false;
  std::ifstream in(config_.folder / kHandedOver);
  // Parsing without exceptions: a missing or broken file gives a discarded value, which is not an
  // object, so the answer is false.
  const auto record = nlohmann::json::parse(in, nullptr, false);
  // Both versions must match, the running one and the offered one, so after an upgrade the old
  // record no longer hides anything.
  return record.is_object() && record.value("running", "") == config_.current_version &&
         record.value("version", "") == version;
}

Result<nlohmann::json> UpdateService::check(std::stop_token stop) {
  // The feed uses http_get's default limits (kFeedMaxBytes, 60 s in total, 30 s of stall), with
  // only the stop token set.
  auto body = http_get(config_.feed_url, "application/json", {{}, {}, stop});
  if (!body) return error(body.error());
  auto offer = newer_offer(std::string_view(reinterpret_cast<const char*>(body->data()), body->size()),
                           config_.current_version, config_.target);
  if (!offer) return error(offer.error());
  // When there is no offer, or the offer was already handed over, null is returned and no handle
  // is made.
  if (!*offer || handed_over((*offer)->version)) return nlohmann::json(nullptr);
  std::lock_guard lock(mutex_);
  // Offers and files draw from the same counter, so an offer and a file never get the same number.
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
  // A copy of the configured limits. A size declared in the offer replaces max_bytes, so the
  // download fails as soon as it passes that size.
  FetchLimits limits = config_.limits;
  int id = 0;
  {
    // The fields are copied under the lock, so the long download runs unlocked and close can
    // proceed meanwhile.
    std::lock_guard lock(mutex_);
    auto it = updates_.find(update);
    if (it == updates_.end()) return error("Unknown update handle " + std::to_string(update));
    url = it->second.url;
    signature = it->second.signature;
    if (it->second.size) limits.max_bytes = *it->second.size;
    id = next_++;
  }
  if (config_.public_key.empty())
    return error("The update signature cannot be checked: this build has no update public key");
  auto key = parse_public_key(config_.public_key);
  if (!key) return error("The update signature cannot be checked: " + key.error());
  if (config_.folder.empty()) return error("The update has no folder to be downloaded into");
  if (auto made = make_private_folder(config_.folder); !made) return error(made.error());
  const fs::path part = config_.folder / ("download-" + std::to_string(id) + ".part");
  if (auto got = http_download(url, "application/octet-stream", part, limits, progress); !got)
    return error(got.error());
  // A stop request seen after the transfer ended still discards the file instead of verifying it.
  Status checked = progress.stop.stop_requested() ? Status(error(std::string(kStopped)))
                                                  : verify_file(*key, signature, part);
  const fs::path verified = config_.folder / ("verified-" + std::to_string(id));
  std::error_code ec;
  // The rename happens only after a good signature, so a verified- name always means a checked
  // file.
  if (checked) fs::rename(part, verified, ec);
  if (!checked || ec) {
    remove_quietly(part);
    // If checked is true here, the rename is what failed.
    return error(checked ? "Could not keep the update: " + ec.message() : checked.error());
  }
  std::lock_guard lock(mutex_);
  // If the offer was closed during the download, close could not remove a file it did not yet
  // know, so it is removed here.
  if (!updates_.count(update)) {
    remove_quietly(verified);
    return error("The update was closed while it was downloading");
  }
  // The file is recorded under its own handle and tied to the offer's handle.
  files_.emplace(id, std::make_pair(update, verified));
  return id;
}

Result<std::pair<std::filesystem::path, Installer>> UpdateService::save_installer(
    int update, int bytes, const std::filesystem::path& folder, std::stop_token stop) {
  fs::path source;
  std::string url;
  {
    std::lock_guard lock(mutex_);
    auto u = updates_.find(update);
    auto b = files_.find(bytes);
    if (u == updates_.end()) return error("Unknown update handle " + std::to_string(update));
    // A file handle that belongs to a different offer is refused just like an unknown one.
    if (b == files_.end() || b->second.first != update)
      return error("Unknown download handle " + std::to_string(bytes) + " for this update");
    source = b->second.second;
    url = u->second.url;
  }
  std::ifstream in(source, std::ios::binary);
  // The whole file is read into memory, because read_installer works on a byte vector.
  std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)), {});
  // Reaching the end of the file is normal; only a failure before the end is an error.
  if (!in.eof() && in.fail()) return error("Could not read the update from " + source.string());
  auto installer = read_installer(std::move(data), url);
  if (!installer) return error(installer.error());
  // The stop token is checked only here, after reading and parsing.
  if (stop.stop_requested()) return error(std::string(kStopped));
  if (auto made = make_private_folder(folder); !made) return error(made.error());
  // safe_file_name keeps a bare name, so the file cannot land outside the folder.
  const auto path = folder / installer->file_name;
  const auto part = folder / (installer->file_name + ".part");
  {
    // The bytes are written to a .part file and then renamed, so the final name appears only with
    // complete contents.
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(installer->bytes.data()),
              static_cast<std::streamsize>(installer->bytes.size()));
    if (!out.flush()) return error("Could not write the update to " + part.string());
  }
  std::error_code ec;
  fs::rename(part, path, ec);
  if (ec) return error("Could not write the update to " + path.string() + ": " + ec.message());
  // The caller gets the final path and the installer, bytes included.
  return std::make_pair(path, std::move(*installer));
}

Status UpdateService::remember_handed_over(int update) {
  std::string version;
  {
    std::lock_guard lock(mutex_);
    auto u = updates_.find(update);
    if (u == updates_.end()) return error("Unknown update handle " + std::to_string(update));
    version = u->second.version;
  }
  if (config_.folder.empty()) return error("The update has no folder to note the hand-over in");
  if (auto made = make_private_folder(config_.folder); !made) return error(made.error());
  std::ofstream out(config_.folder / kHandedOver, std::ios::trunc);
  // Any earlier record is overwritten, so only the last hand-over is remembered.
  out << nlohmann::json{{"running", config_.current_version}, {"version", version}}.dump();
  if (!out.flush()) return error("Could not note the handed-over update");
  return Status::success();
}

void UpdateService::close(int handle) {
  std::lock_guard lock(mutex_);
  // A handle that names an offer removes it together with all its files. Otherwise the handle is
  // tried as a file handle, and an unknown handle does nothing.
  if (updates_.erase(handle)) {
    std::erase_if(files_, [&](const auto& kv) {
      if (kv.second.first != handle) return false;
      remove_quietly(kv.second.second);
      return true;
    });
    return;
  }
  if (auto f = files_.find(handle); f != files_.end()) {
    remove_quietly(f->second.second);
    files_.erase(f);
  }
}

}  // namespace zeyo::updates
