/*
 * Collects this process's arguments and hands an installer's bytes to the system. run_written_file
 * checks the name, writes the bytes into a new folder under the temporary folder, asks `start` for
 * the program and command line, and opens that with ShellExecuteW.
 */
#include "platform/windows/update_handover.h"

#include <windows.h>
// shellapi.h needs windows.h first.
#include <shellapi.h>

#include <fstream>

#include "platform/windows/text.h"

namespace zeyo::platform::windows {

std::vector<std::string> current_arguments() {
  int n = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &n);
  std::vector<std::string> args;
  // argv[0], the program, is skipped; if parsing fails, the list is empty.
  for (int i = 1; argv && i < n; ++i) args.push_back(narrow(argv[i]));
  if (argv) LocalFree(argv);
  return args;
}

Status run_written_file(
    const std::string& file_name, std::span<const unsigned char> installer,
    const std::function<ShellStart(const std::string& path, const std::string& system_dir)>& start) {
  // The name comes from the caller's sanitiser; refuse anything that could still leave the folder.
  if (file_name.empty() || file_name.find_first_of("\\/:") != std::string::npos || file_name[0] == '.')
    return error("Invalid installer file name");
  std::wstring temp(MAX_PATH + 1, L'\0');
  const DWORD len = GetTempPathW(static_cast<DWORD>(temp.size()), temp.data());
  // A result larger than the buffer is the size it would have needed, so it counts as a failure.
  if (len == 0 || len > temp.size()) return error("Could not find the temporary folder");
  temp.resize(len);
  // A folder of our own per hand-over, so no other program's file can be taken for the installer.
  std::wstring folder;
  for (int attempt = 0; attempt < 100 && folder.empty(); ++attempt) {
    std::wstring candidate = temp + L"zeyo-update-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                             std::to_wstring(GetTickCount64()) + L"-" + std::to_wstring(attempt);
    // CreateDirectoryW refuses an existing folder, so a name already taken just moves on to the
    // next attempt, up to 100.
    if (CreateDirectoryW(candidate.c_str(), nullptr)) folder = candidate;
  }
  if (folder.empty()) return error("Could not create a folder for the installer");
  const std::wstring path = folder + L"\\" + widen(file_name);
  {
    // The stream lives only in this block, so it is closed before the file is started.
    std::ofstream out(path.c_str(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(installer.data()),
              static_cast<std::streamsize>(installer.size()));
    if (!out.flush()) return error("Could not write the installer to " + narrow(path));
  }
  std::wstring system(MAX_PATH + 1, L'\0');
  const UINT sys_len = GetSystemDirectoryW(system.data(), static_cast<UINT>(system.size()));
  system.resize(sys_len);
  const ShellStart launch = start(narrow(path), narrow(system));
  const auto code = reinterpret_cast<INT_PTR>(ShellExecuteW(
      nullptr, L"open", widen(launch.program).c_str(), widen(launch.parameters).c_str(), nullptr, SW_SHOW));
  // Values of 32 or less from ShellExecuteW are error codes.
  if (code <= 32) return error("ShellExecuteW failed with code " + std::to_string(code));
  return {};
}

}  // namespace zeyo::platform::windows
