/*
 * Decides what a downloaded update is from its first bytes, then gives it a kind and a safe file
 * name. A ZIP archive is opened in memory with libzip, and its first .exe or .msi entry is
 * extracted. MSI, Debian and executable files are kept whole, named from the URL's last path
 * segment, with the right extension added when missing. Both paths pass names through
 * safe_file_name, so Installer::file_name is always a bare name.
 */
#include "updates/package.h"

#include <zip.h>

#include <algorithm>
#include <cctype>
#include <memory>

namespace zeyo::updates {
namespace {

// Compares raw bytes and is false when the buffer is shorter than the magic.
bool starts(const std::vector<unsigned char>& b, std::string_view magic) {
  return b.size() >= magic.size() &&
         std::equal(magic.begin(), magic.end(), b.begin(),
                    [](char m, unsigned char c) { return (unsigned char)m == c; });
}

constexpr std::string_view kExeMagic = "MZ";
constexpr std::string_view kMsiMagic = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
constexpr std::string_view kZipMagic = "PK\x03\x04";
// Matches an ar archive whose first member is debian-binary.
constexpr std::string_view kDebMagic = "!<arch>\ndebian-binary";

bool ends_with_ci(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() &&
         std::equal(suffix.begin(), suffix.end(), s.end() - suffix.size(), [](char a, char b) {
           return std::tolower((unsigned char)a) == std::tolower((unsigned char)b);
         });
}

std::string url_path(std::string_view url) {
  if (const auto q = url.find_first_of("?#"); q != std::string_view::npos) url = url.substr(0, q);
  return std::string(url);
}

Result<Installer> unzip(const std::vector<unsigned char>& bytes) {
  zip_error_t err;
  zip_error_init(&err);
  // libzip reads bytes in place, so bytes must outlive archive. It does, because the guard
  // discards archive before unzip returns.
  zip_source_t* src = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &err);
  if (!src) return error("The update archive could not be read");
  zip_t* archive = zip_open_from_source(src, ZIP_RDONLY, &err);
  if (!archive) {
    // When opening fails, the source is still owned here and is freed. On success the archive owns
    // it, and zip_discard frees both.
    zip_source_free(src);
    zip_error_fini(&err);
    return error("The update archive could not be read");
  }
  std::unique_ptr<zip_t, decltype(&zip_discard)> guard(archive, zip_discard);
  const zip_int64_t n = zip_get_num_entries(archive, 0);
  for (zip_int64_t i = 0; i < n; ++i) {
    zip_stat_t st;
    // Entries whose name or size is not known are skipped.
    if (zip_stat_index(archive, i, 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME) || !(st.valid & ZIP_STAT_SIZE))
      continue;
    const std::string_view name = st.name;
    // The match ignores case. The first matching entry in archive order wins, and the rest are
    // ignored.
    const bool exe = ends_with_ci(name, ".exe"), msi = ends_with_ci(name, ".msi");
    if (!exe && !msi) continue;
    Installer out{exe ? InstallerKind::exe : InstallerKind::msi,
                  safe_file_name(name, exe ? "zeyo-update.exe" : "zeyo-update.msi"),
                  std::vector<unsigned char>(st.size)};
    zip_file_t* f = zip_fopen_index(archive, i, 0);
    if (!f) return error("The update archive could not be unpacked");
    const zip_int64_t got = zip_fread(f, out.bytes.data(), st.size);
    zip_fclose(f);
    // A short read fails the whole unpack.
    if (got < 0 || static_cast<zip_uint64_t>(got) != st.size)
      return error("The update archive could not be unpacked");
    return out;
  }
  return error("The update archive holds no installer (.exe or .msi)");
}

}  // namespace

std::string safe_file_name(std::string_view name, std::string_view fallback) {
  if (const auto slash = name.find_last_of("/\\"); slash != std::string_view::npos)
    name = name.substr(slash + 1);
  std::string out;
  for (char c : name)
    if (std::isalnum((unsigned char)c) || c == '.' || c == '-' || c == '_') out += c;
  // Leading dots are stripped, so the result is never hidden or a dot name. For example,
  // "../.x.exe" keeps ".x.exe" and then gives "x.exe".
  out.erase(0, out.find_first_not_of('.'));
  return out.empty() ? std::string(fallback) : out;
}

Result<Installer> read_installer(std::vector<unsigned char> bytes, std::string_view url) {
  // The ZIP check comes first, and the url plays no part for archives.
  if (starts(bytes, kZipMagic)) return unzip(bytes);
  const auto name = url_path(url);
  if (starts(bytes, kMsiMagic)) {
    auto file = safe_file_name(name, "zeyo-update.msi");
    // The extension is added when it is missing. For example, .../download?id=7 gives
    // "download.msi".
    if (!ends_with_ci(file, ".msi")) file += ".msi";
    return Installer{InstallerKind::msi, file, std::move(bytes)};
  }
  if (starts(bytes, kDebMagic)) {
    auto file = safe_file_name(name, "zeyo-update.deb");
    if (!ends_with_ci(file, ".deb")) file += ".deb";
    return Installer{InstallerKind::deb, file, std::move(bytes)};
  }
  // Any file starting with the two bytes MZ that matched none of the checks above is taken as an
  // executable.
  if (starts(bytes, kExeMagic)) {
    auto file = safe_file_name(name, "zeyo-update.exe");
    if (!ends_with_ci(file, ".exe")) file += ".exe";
    return Installer{InstallerKind::exe, file, std::move(bytes)};
  }
  return error(
      "The update is neither an installer executable, an MSI package, a Debian package nor a ZIP archive");
}

}  // namespace zeyo::updates
