// Started by the relaunch test with some arguments: it relaunches itself with them and ends. The new copy
// waits for it as the application does, then writes whether the first had ended and the arguments it got,
// one a line, to the file named by ZEYO_HELPER_REPORT.
#include <windows.h>
// shellapi.h needs windows.h first.
#include <shellapi.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/windows/relauncher.h"
#include "platform/windows/text.h"

int main() {
  namespace win = zeyo::platform::windows;
  const win::PreviousCopy previous = win::wait_for_previous_copy(20000);
  int n = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &n);
  std::vector<std::string> args;
  for (int i = 1; i < n; ++i) args.push_back(win::narrow(argv[i]));
  LocalFree(argv);
  if (previous == win::PreviousCopy::kNone) {
    const auto started = win::ProcessRelauncher().start_after_exit(win::narrow(win::executable_path()), args);
    // Still running for a while, so the new copy really has something to wait for.
    Sleep(300);
    return started ? 7 : 8;
  }
  wchar_t report[MAX_PATH * 2];
  if (!GetEnvironmentVariableW(L"ZEYO_HELPER_REPORT", report, MAX_PATH * 2)) return 2;
  const std::wstring part = std::wstring(report) + L".part";
  {
    std::ofstream out(part.c_str(), std::ios::binary);
    out << (previous == win::PreviousCopy::kEnded ? "ended" : "still running") << "\n";
    for (const auto& a : args) out << a << "\n";
  }
  return MoveFileW(part.c_str(), report) ? 0 : 3;
}
