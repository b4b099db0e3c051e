// Handing addresses out and starting a fresh copy, under Wine, for real: the throw-away prefix gets a
// stand-in program registered for https (and for the schemes that must never be opened), which reports
// what it was started with. Registered machine-wide: Wine's own https handler sits there and would hand
// the address to the host's browser.
#include <gtest/gtest.h>
#include <windows.h>
// shellapi.h needs windows.h first.
#include <shellapi.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/windows/opener.h"
#include "platform/windows/registry.h"
#include "platform/windows/relauncher.h"
#include "platform/windows/text.h"
#include "windows/helper_process.h"

namespace zeyo::platform::windows {
namespace {

namespace fs = std::filesystem;

std::wstring beside_tests(const wchar_t* name) {
  return fs::path(executable_path()).parent_path().wstring() + L"\\" + name;
}

// Waits for the report a started program writes, then takes it away.
std::string take_report(const fs::path& report, int wait_ms) {
  for (int waited = 0; waited < wait_ms && !fs::exists(report); waited += 50) Sleep(50);
  std::ifstream in(report, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  in.close();
  fs::remove(report);
  return text.str();
}

void register_stub_for(const std::wstring& scheme) {
  RegistryKey key;
  ASSERT_EQ(create_key(HKEY_LOCAL_MACHINE, L"Software\\Classes\\" + scheme, key), ERROR_SUCCESS);
  ASSERT_EQ(set_text(key.get(), L"URL Protocol", L""), ERROR_SUCCESS);
  RegistryKey command;
  ASSERT_EQ(
      create_key(HKEY_LOCAL_MACHINE, L"Software\\Classes\\" + scheme + L"\\shell\\open\\command", command),
      ERROR_SUCCESS);
  ASSERT_EQ(set_text(command.get(), L"", L"\"" + beside_tests(L"zeyo_installer_stub.exe") + L"\" \"%1\""),
            ERROR_SUCCESS);
}

TEST(Opener, WebAddressesGoToTheirProgramAndOtherSchemesNeverLeave) {
  const fs::path report = fs::temp_directory_path() / "zeyo-opener-report";
  fs::remove(report);
  ASSERT_TRUE(SetEnvironmentVariableW(L"ZEYO_STUB_REPORT", report.wstring().c_str()));
  for (const wchar_t* scheme : {L"https", L"javascript", L"file", L"zeyo-test"}) register_stub_for(scheme);
  // Never let a test address reach a real browser: the stand-in must be what the system sees.
  wchar_t seen[1024] = {};
  DWORD size = sizeof seen;
  ASSERT_EQ(RegGetValueW(HKEY_CLASSES_ROOT, L"https\\shell\\open\\command", nullptr, RRF_RT_REG_SZ, nullptr,
                         seen, &size),
            ERROR_SUCCESS);
  ASSERT_NE(std::wstring(seen).find(L"zeyo_installer_stub.exe"), std::wstring::npos);
  ShellOpener opener;

  Status opened = error("not answered");
  opener.open_url("https://example.test/room?code=A1", [&](Status s) { opened = std::move(s); });
  ASSERT_TRUE(opened) << opened.error();
  EXPECT_EQ(take_report(report, 20000), "https://example.test/room?code=A1\n");

  for (const char* url : {"javascript:alert(1)", "file:///C:/windows/system32/calc.exe", "zeyo-test:x",
                          "https://example.test/\r\nx", "C:\\windows\\notepad.exe"}) {
    Status refused = Status::success();
    opener.open_url(url, [&](Status s) { refused = std::move(s); });
    EXPECT_FALSE(refused) << url;
    EXPECT_EQ(refused.error(), "only http, https, mailto and tel addresses are opened") << url;
  }
  // Long enough for a wrongly started program to have written its report.
  EXPECT_EQ(take_report(report, 1500), "") << "a refused address was opened";
}

TEST(Relauncher, CommandLinesComeBackAsTheArgumentsTheyWereMadeOf) {
  const std::vector<std::string> args = {
      "--autostart", "zeyo://join?code=A B", "C:\\dir with space\\", "say \"hi\"", "", "tail\\\\", "кино"};
  const std::wstring line = command_line(L"C:\\Program Files\\Zeyo\\zeyo-desktop.exe", args);
  int n = 0;
  LPWSTR* argv = CommandLineToArgvW(line.c_str(), &n);
  ASSERT_NE(argv, nullptr);
  std::vector<std::string> back;
  for (int i = 0; i < n; ++i) back.push_back(narrow(argv[i]));
  LocalFree(argv);
  ASSERT_EQ(back.size(), args.size() + 1);
  EXPECT_EQ(back[0], "C:\\Program Files\\Zeyo\\zeyo-desktop.exe");
  EXPECT_EQ(std::vector<std::string>(back.begin() + 1, back.end()), args);
}

// The helper relaunches itself and ends; its new copy waits for it, then reports what it was given.
TEST(Relauncher, TheNewCopyStartsWithTheSameArgumentsAfterTheOldOneEnded) {
  const fs::path report = fs::temp_directory_path() / "zeyo-relaunch-report";
  fs::remove(report);
  ASSERT_TRUE(SetEnvironmentVariableW(L"ZEYO_HELPER_REPORT", report.wstring().c_str()));
  const std::wstring helper = beside_tests(L"zeyo_relaunch_helper.exe");
  std::wstring line = command_line(helper, {"--autostart", "zeyo://join?code=A B", "C:\\dir with space\\"});
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  ASSERT_TRUE(
      CreateProcessW(helper.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  WaitForSingleObject(pi.hProcess, 30000);
  DWORD code = 0;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  EXPECT_EQ(code, 7u) << "7: relaunched, 8: CreateProcessW failed";
  EXPECT_EQ(take_report(report, 30000), "ended\n--autostart\nzeyo://join?code=A B\nC:\\dir with space\\\n");
}

}  // namespace
}  // namespace zeyo::platform::windows
