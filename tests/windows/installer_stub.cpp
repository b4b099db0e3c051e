// Stands in for an installer: writes the arguments it was started with, one a line, to the file named by
// ZEYO_STUB_REPORT (written under another name first, so a reader never sees half of it).
#include <windows.h>
// shellapi.h needs windows.h first.
#include <shellapi.h>

#include <fstream>
#include <string>

#include "platform/windows/text.h"

int main() {
  namespace win = zeyo::platform::windows;
  wchar_t report[MAX_PATH * 2];
  if (!GetEnvironmentVariableW(L"ZEYO_STUB_REPORT", report, MAX_PATH * 2)) return 2;
  int n = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &n);
  const std::wstring part = std::wstring(report) + L".part";
  {
    std::ofstream out(part.c_str(), std::ios::binary);
    for (int i = 1; i < n; ++i) out << win::narrow(argv[i]) << "\n";
  }
  LocalFree(argv);
  return MoveFileW(part.c_str(), report) ? 0 : 3;
}
