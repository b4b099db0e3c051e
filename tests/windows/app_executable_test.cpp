// The built zeyo-desktop.exe under Wine: it starts, takes the single-instance lock, puts its tray icon up
// (on this test's stand-in taskbar), says it has no web view, hides to the tray on close and comes back on
// a tray click, takes a second start's link and lets that copy end with 0, and ends with 0 when the tray
// menu's quit command reaches it.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>

#include "platform/windows/relauncher.h"
#include "platform/windows/text.h"
#include "platform/windows/tray.h"
#include "platform/windows/window_system.h"
#include "windows/stand_in_taskbar.h"

namespace zeyo::platform::windows {
namespace {

namespace fs = std::filesystem;

// Waits for `process`, answering this thread's messages meanwhile (the stand-in taskbar lives here).
bool wait_pumping(HANDLE process, DWORD ms) {
  const ULONGLONG until = GetTickCount64() + ms;
  while (GetTickCount64() < until) {
    if (MsgWaitForMultipleObjects(1, &process, FALSE, 100, QS_ALLINPUT) == WAIT_OBJECT_0) return true;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  }
  return false;
}

template <typename Found>
HWND pump_until(Found found, DWORD ms) {
  const ULONGLONG until = GetTickCount64() + ms;
  while (GetTickCount64() < until) {
    if (HWND w = found()) return w;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  }
  return nullptr;
}

struct Started {
  PROCESS_INFORMATION pi{};
  HANDLE err_read = nullptr;
  DWORD exit_code = STILL_ACTIVE;
  bool ended = false;

  bool finish(DWORD ms) {
    ended = wait_pumping(pi.hProcess, ms);
    if (ended) GetExitCodeProcess(pi.hProcess, &exit_code);
    return ended;
  }
  std::string error_output() {
    std::string out;
    char buf[512];
    DWORD n = 0;
    while (PeekNamedPipe(err_read, nullptr, 0, nullptr, &n, nullptr) && n > 0 &&
           ReadFile(err_read, buf, sizeof buf, &n, nullptr) && n > 0)
      out.append(buf, n);
    return out;
  }
  ~Started() {
    if (!ended && pi.hProcess) TerminateProcess(pi.hProcess, 99);
    if (pi.hProcess) CloseHandle(pi.hProcess);
    if (pi.hThread) CloseHandle(pi.hThread);
    if (err_read) CloseHandle(err_read);
  }
};

void start_app(const std::vector<std::string>& args, Started& s) {
  const std::wstring exe = fs::path(executable_path()).parent_path().wstring() + L"\\zeyo-desktop.exe";
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  HANDLE err_write = nullptr;
  ASSERT_TRUE(CreatePipe(&s.err_read, &err_write, &sa, 1 << 16));
  SetHandleInformation(s.err_read, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdError = err_write;
  std::wstring line = command_line(exe, args);
  const BOOL ok =
      CreateProcessW(exe.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &s.pi);
  CloseHandle(err_write);
  ASSERT_TRUE(ok) << GetLastError();
}

TEST(AppExecutable, StartsAnswersASecondStartAndQuitsFromTheTray) {
  test::StandInTaskbar taskbar;
  Started first;
  start_app({}, first);
  const HWND tray = pump_until([] { return FindWindowW(kTrayWindowClass, nullptr); }, 30000);
  ASSERT_NE(tray, nullptr) << "no tray window; stderr: " << first.error_output();
  EXPECT_NE(FindWindowW(L"ru.tarnwell.zeyo-sic", L"ru.tarnwell.zeyo-siw"), nullptr);
  const HWND main = FindWindowW(kFrameClass, L"Кинолад");
  ASSERT_NE(main, nullptr);
  EXPECT_TRUE(IsWindowVisible(main));
  ASSERT_EQ(taskbar.icons.size(), 1u);
  EXPECT_EQ(taskbar.icons.begin()->second.tip, L"Zeyo");

  // The close button hides to the tray (the page's preference starts on); a left click brings it back.
  const auto visible = [main](bool wanted) {
    return [main, wanted] { return IsWindowVisible(main) == static_cast<BOOL>(wanted) ? main : nullptr; };
  };
  PostMessageW(main, WM_CLOSE, 0, 0);
  EXPECT_TRUE(pump_until(visible(false), 5000)) << "closing hid the window";
  EXPECT_TRUE(IsWindow(main));
  PostMessageW(tray, kTrayCallback, 0, WM_LBUTTONUP);
  EXPECT_TRUE(pump_until(visible(true), 5000)) << "the tray click showed it";

  // Hidden again, then started again with a link: the running copy takes it and shows its window.
  PostMessageW(main, WM_CLOSE, 0, 0);
  ASSERT_TRUE(pump_until(visible(false), 5000));
  Started second;
  start_app({"zeyo://join?code=ABC123"}, second);
  ASSERT_TRUE(second.finish(30000));
  EXPECT_EQ(second.exit_code, 0u);
  EXPECT_TRUE(pump_until(visible(true), 5000));
  EXPECT_EQ(WaitForSingleObject(first.pi.hProcess, 0), static_cast<DWORD>(WAIT_TIMEOUT))
      << "the first runs on";

  // "Выйти из Zeyo" is the menu's second command.
  ASSERT_TRUE(PostMessageW(tray, WM_COMMAND, MAKEWPARAM(kFirstMenuCommand + 1, 0), 0));
  ASSERT_TRUE(first.finish(30000));
  EXPECT_EQ(first.exit_code, 0u);
  EXPECT_TRUE(taskbar.icons.empty()) << "the icon went with the process";
  EXPECT_NE(first.error_output().find("no web view is available in this build"), std::string::npos);
}

}  // namespace
}  // namespace zeyo::platform::windows
