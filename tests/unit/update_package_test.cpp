// What a downloaded update is, where it may be written, and how the Windows installer is started.
#include <gtest/gtest.h>
#include <zip.h>

#include "updates/package.h"

namespace zeyo::updates {
namespace {

// Copies the characters of `s` into a byte vector, the form in which read_installer takes
// downloaded data.
std::vector<unsigned char> bytes(std::string_view s) { return {s.begin(), s.end()}; }

// Each constant is a fixed byte prefix followed by a readable tail. The cases below expect
// read_installer to decide the kind from these leading bytes rather than from the URL:
// "download?id=7" still comes out as deb. They also expect it to return the whole constant
// unchanged as the installer's bytes.
const std::string kExe = std::string("MZ\x90\0\3", 5) + "installer";
const std::string kMsi = std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + "package";
const std::string kDeb = "!<arch>\ndebian-binary   1702000000  0     0     100644  4         `\n2.0\n";

// Builds a zip archive in memory with libzip and returns its raw bytes. zip_source_keep adds a
// reference to the buffer source, so it outlives zip_close, which writes the archive into it. The
// source can then be opened and read back.
std::vector<unsigned char> zip_of(const std::vector<std::pair<std::string, std::string>>& files) {
  zip_error_t err;
  zip_error_init(&err);
  zip_source_t* out = zip_source_buffer_create(nullptr, 0, 0, &err);
  zip_source_keep(out);
  zip_t* z = zip_open_from_source(out, ZIP_TRUNCATE, &err);
  for (const auto& [name, body] : files) {
    // With freep 0 libzip neither copies nor frees `body`, so the string must stay alive until
    // zip_close writes the entry; the caller's vector guarantees this.
    zip_source_t* s = zip_source_buffer(z, body.data(), body.size(), 0);
    // ZIP_FL_OVERWRITE makes an entry with a name already present replace the earlier one instead
    // of failing.
    zip_file_add(z, name.c_str(), s, ZIP_FL_OVERWRITE);
  }
  zip_close(z);
  zip_source_open(out);
  // Seeks to the end to learn the archive's size, sizes the vector to it, then rewinds so a single
  // read fills it.
  zip_source_seek(out, 0, SEEK_END);
  const auto size = zip_source_tell(out);
  zip_source_seek(out, 0, SEEK_SET);
  std::vector<unsigned char> data(static_cast<std::size_t>(size));
  zip_source_read(out, data.data(), data.size());
  zip_source_close(out);
  zip_source_free(out);
  return data;
}

TEST(UpdatePackage, RecognisesInstallersAndKeepsTheirNamesInsideTheFolder) {
  struct Case {
    std::vector<unsigned char> data;
    std::string url;
    InstallerKind kind;
    std::string file_name;
    std::string body;
  };
  // The file name comes from the URL's last path segment with the query dropped. Percent signs are
  // removed, not decoded ("%2e%2e%2fsetup" becomes "2e2e2fsetup.exe"), and an extension matching
  // the detected kind is added. A URL without a segment gets "zeyo-update" plus that extension. In
  // a zip, non-installer entries like readme.txt are skipped; directory parts (with / or \) and a
  // leading dot are stripped, so "../../../.bashrc.exe" becomes "bashrc.exe".
  const Case cases[] = {
      {bytes(kExe), "http://h/zeyo-win/Zeyo_0.1.52_x64-setup.exe?t=1", InstallerKind::exe,
       "Zeyo_0.1.52_x64-setup.exe", kExe},
      {bytes(kMsi), "http://h/zeyo-win/Zeyo_0.1.52_x64_ru-RU.msi", InstallerKind::msi,
       "Zeyo_0.1.52_x64_ru-RU.msi", kMsi},
      {bytes(kExe), "http://h/download/%2e%2e%2fsetup", InstallerKind::exe, "2e2e2fsetup.exe", kExe},
      {bytes(kMsi), "http://h/", InstallerKind::msi, "zeyo-update.msi", kMsi},
      {bytes(kDeb), "http://h/zeyo-win/zeyo-desktop_0.1.52_amd64.deb", InstallerKind::deb,
       "zeyo-desktop_0.1.52_amd64.deb", kDeb},
      {bytes(kDeb), "http://h/download?id=7", InstallerKind::deb, "download.deb", kDeb},
      {zip_of({{"readme.txt", "hi"}, {"../../../.bashrc.exe", kExe}}), "http://h/u.zip", InstallerKind::exe,
       "bashrc.exe", kExe},
      {zip_of({{"bin\\..\\Zeyo.msi", kMsi}}), "http://h/u.zip", InstallerKind::msi, "Zeyo.msi", kMsi},
  };
  for (const auto& c : cases) {
    auto r = read_installer(c.data, c.url);
    // ASSERT ends the test at the first failed read, so the checks below never dereference an
    // error result.
    ASSERT_TRUE(r) << c.url << ": " << r.error();
    EXPECT_EQ(r->kind, c.kind) << c.url;
    EXPECT_EQ(r->file_name, c.file_name) << c.url;
    EXPECT_EQ(std::string(r->bytes.begin(), r->bytes.end()), c.body) << c.url;
  }
}

TEST(UpdatePackage, RefusesWhatIsNoInstaller) {
  // A shell script, a valid zip holding no installer, and bytes that merely begin like a zip are
  // each refused, even though the URL ends in ".exe".
  for (const auto& data :
       {bytes("#!/bin/sh\nrm -rf ~\n"), zip_of({{"notes.txt", "x"}}), bytes("PK\x03\x04garbage")})
    EXPECT_FALSE(read_installer(data, "http://h/zeyo.exe"));
}

TEST(UpdatePackage, WindowsArgumentsSurviveQuoting) {
  struct Case {
    std::string arg, quoted;
  };
  // Plain arguments stay as they are. An empty one becomes a pair of quotes, and inner quotes get
  // a backslash. A trailing backslash is doubled before the closing quote, so Windows command-line
  // parsing does not read it as escaping that quote.
  const Case cases[] = {
      {"--autostart", "--autostart"},
      {"", "\"\""},
      {"C:\\Program Files\\Zeyo", "\"C:\\Program Files\\Zeyo\""},
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"C:\\dir with space\\", "\"C:\\dir with space\\\\\""},
  };
  for (const auto& c : cases) EXPECT_EQ(quote_argument(c.arg), c.quoted) << c.arg;
}

TEST(UpdatePackage, PassiveLaunchOfBothInstallerKinds) {
  const std::vector<std::string> args = {"--autostart", "zeyo://join?code=A B"};
  const auto exe =
      passive_launch(InstallerKind::exe, "C:\\Temp\\z\\setup.exe", "C:\\Windows\\System32", args);
  EXPECT_EQ(exe.program, "C:\\Temp\\z\\setup.exe");
  // The exe is run directly with its own switches, then each app argument quoted by
  // quote_argument; only the one with a space gets quotes.
  EXPECT_EQ(exe.parameters, "/P /UPDATE /ARGS --autostart \"zeyo://join?code=A B\"");

  const auto msi =
      passive_launch(InstallerKind::msi, "C:\\Temp\\z y\\Zeyo.msi", "C:\\Windows\\System32", args);
  // An msi runs through msiexec.exe in the given system folder.
  EXPECT_EQ(msi.program, "C:\\Windows\\System32\\msiexec.exe");
  EXPECT_EQ(msi.parameters,
            "/i \"C:\\Temp\\z y\\Zeyo.msi\" /passive /promptrestart AUTOLAUNCHAPP=True "
            "LAUNCHAPPARGS=\"--autostart \"\"zeyo://join?code=A B\"\"\"");
}

}  // namespace
}  // namespace zeyo::updates
