// The update hand-over under Wine: a real ShellExecuteW start of the written installer, and its failures.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/windows/text.h"
#include "updates/windows/installer_handover.h"

namespace zeyo::updates {
namespace {

using platform::windows::executable_path;

namespace fs = std::filesystem;

// read_all reads the whole file as raw bytes. A missing file yields an empty vector, which the
// assertion below catches.
std::vector<unsigned char> read_all(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(UpdateHandOver, TheInstallerStartsPassivelyWithTheAppsArguments) {
  const fs::path stub = fs::path(executable_path()).parent_path() / "zeyo_installer_stub.exe";
  const auto bytes = read_all(stub);
  ASSERT_FALSE(bytes.empty()) << stub;
  // The report file name includes the process id, and the file is removed first, so a report left
  // over from an earlier run is never read.
  const fs::path report = fs::temp_directory_path() / ("zeyo-stub-" + std::to_string(GetCurrentProcessId()));
  fs::remove(report);
  // The started installer inherits this environment variable, which tells the stub where to write
  // what it received.
  ASSERT_TRUE(SetEnvironmentVariableW(L"ZEYO_STUB_REPORT", report.wstring().c_str()));

  // The arguments include a space and a trailing backslash, so command-line quoting must carry
  // each one through unchanged.
  const Status s = hand_over_update(InstallerKind::exe, "Zeyo_0.1.52_x64-setup.exe", bytes,
                                    {"--autostart", "zeyo://join?code=A B", "C:\\dir with space\\"});
  ASSERT_TRUE(s) << s.error();
  // The installer runs on its own; wait for what it saw.
  for (int i = 0; i < 400 && !fs::exists(report); ++i) Sleep(50);
  std::ifstream in(report, std::ios::binary);
  std::stringstream seen;
  seen << in.rdbuf();
  // The installer sees /P, /UPDATE and /ARGS first, then each app argument on its own line exactly
  // as given.
  EXPECT_EQ(seen.str(), "/P\n/UPDATE\n/ARGS\n--autostart\nzeyo://join?code=A B\nC:\\dir with space\\\n");
  in.close();
  fs::remove(report);
}

TEST(UpdateHandOver, FailuresLeaveTheAppRunningWithTheirText) {
  const std::vector<unsigned char> not_a_program = {'n', 'o', 't', ' ', 'a', 'n', ' ', 'e', 'x', 'e'};
  struct Case {
    std::string file_name;
    std::string error_start;
    InstallerKind kind = InstallerKind::exe;
  };
  // File names with ".." or a drive prefix are refused by name. A payload that is not a program
  // fails at ShellExecuteW. A Debian package is refused for its kind.
  const Case cases[] = {
      {"..\\evil.exe", "Invalid installer file name"},
      {"C:evil.exe", "Invalid installer file name"},
      {"broken-setup.exe", "ShellExecuteW failed with code "},
      {"zeyo-desktop_0.1.52_amd64.deb", "A Debian package cannot be installed on Windows",
       InstallerKind::deb},
  };
  for (const auto& c : cases) {
    const Status s = hand_over_update(c.kind, c.file_name, not_a_program, {});
    ASSERT_FALSE(s) << c.file_name;
    EXPECT_EQ(s.error().rfind(c.error_start, 0), 0u) << c.file_name << ": " << s.error();
  }
}

}  // namespace
}  // namespace zeyo::updates
