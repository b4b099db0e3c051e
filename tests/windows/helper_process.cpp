/*
 * Runs the hand-over helper as a second copy: run_helper clears the old report, passes its path
 * through an inherited environment variable, starts the helper from beside the test program, pumps
 * messages until it exits and returns the exit code and report text.
 */
#include "windows/helper_process.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "platform/windows/text.h"

namespace zeyo::test {
namespace {

std::string read_file(const std::wstring& path) {
  std::string out;
  if (FILE* f = _wfopen(path.c_str(), L"rb")) {
    char buf[256];
    for (size_t n; (n = fread(buf, 1, sizeof buf, f)) > 0;) out.append(buf, n);
    fclose(f);
  }
  return out;
}

}  // namespace

std::wstring helper_path() {
  const std::wstring self = platform::windows::executable_path();
  // For C:\t\tests.exe this gives C:\t\zeyo_handover_helper.exe; with no slash, npos + 1 wraps to
  // 0 and only the file name remains.
  return self.substr(0, self.find_last_of(L"\\/") + 1) + L"zeyo_handover_helper.exe";
}

std::wstring temp_dir(const std::wstring& name) {
  wchar_t base[MAX_PATH + 1];
  GetTempPathW(MAX_PATH + 1, base);
  std::wstring dir = std::wstring(base) + name;
  CreateDirectoryW(dir.c_str(), nullptr);
  return dir;
}

HelperRun run_helper(const std::vector<std::wstring>& args, const std::wstring& directory) {
  const std::wstring report = temp_dir(L"zeyo-helper") + L"\\report.txt";
  DeleteFileW(report.c_str());
  SetEnvironmentVariableW(L"ZEYO_HELPER_REPORT", report.c_str());

  const std::wstring helper = helper_path();
  std::wstring command = L"\"" + helper + L"\"";
  for (const auto& a : args) command += a.find(L' ') == std::wstring::npos ? L" " + a : L" \"" + a + L"\"";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  HelperRun run;
  if (!CreateProcessW(helper.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, directory.c_str(),
                      &si, &pi)) {
    ADD_FAILURE() << "CreateProcessW failed: " << GetLastError();
    return run;
  }
  // The bound only keeps a broken build from hanging the run; nothing is measured.
  const ULONGLONG give_up_at = GetTickCount64() + 60000;
  for (;;) {
    // PeekMessageW also delivers messages sent from other processes, so a first copy's window on
    // this thread gets the helper's hand-over, which the helper waits on before it can exit.
    if (MsgWaitForMultipleObjects(1, &pi.hProcess, FALSE, 1000, QS_ALLINPUT) == WAIT_OBJECT_0) break;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    if (GetTickCount64() > give_up_at) {
      TerminateProcess(pi.hProcess, 99);
      ADD_FAILURE() << "helper did not finish";
      break;
    }
  }
  // After a timeout this reads the 99 given to TerminateProcess; if the report was never written,
  // read_file yields an empty string.
  GetExitCodeProcess(pi.hProcess, &run.exit_code);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  run.report = read_file(report);
  return run;
}

}  // namespace zeyo::test
