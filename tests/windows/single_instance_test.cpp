// Single instance with the real named mutex and window messages. The hand-over tests start
// zeyo_handover_helper.exe (built beside this program) as the second copy; this process is the first.
#include "platform/windows/single_instance.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "lib/deep_links.h"
#include "lib/handover.h"
#include "lib/identity.h"
#include "platform/windows/text.h"

namespace {

using zeyo::platform::SingleInstance;
using zeyo::platform::windows::SingleInstanceWindow;
namespace win = zeyo::platform::windows;

constexpr wchar_t kMutex[] = L"ru.tarnwell.zeyo-sim";
constexpr wchar_t kClass[] = L"ru.tarnwell.zeyo-sic";
constexpr wchar_t kTitle[] = L"ru.tarnwell.zeyo-siw";

std::wstring beside_this_program(const std::wstring& name) {
  std::wstring path = win::executable_path();
  return path.substr(0, path.find_last_of(L"\\/") + 1) + name;
}

std::wstring temp_dir(const std::wstring& name) {
  wchar_t base[MAX_PATH + 1];
  GetTempPathW(MAX_PATH + 1, base);
  std::wstring dir = std::wstring(base) + name;
  CreateDirectoryW(dir.c_str(), nullptr);
  return dir;
}

std::string read_file(const std::wstring& path) {
  std::string out;
  if (FILE* f = _wfopen(path.c_str(), L"rb")) {
    char buf[256];
    for (size_t n; (n = fread(buf, 1, sizeof buf, f)) > 0;) out.append(buf, n);
    fclose(f);
  }
  return out;
}

struct HelperRun {
  DWORD exit_code = 0xFFFFFFFF;
  std::string report;
};

// Starts the helper with `args` in `directory` and pumps this thread's messages (the first copy's
// window lives here) until it exits. The wait bound only keeps a broken build from hanging the run.
HelperRun run_helper(const std::wstring& helper, const std::vector<std::wstring>& args,
                     const std::wstring& directory) {
  const std::wstring report = temp_dir(L"zeyo-helper") + L"\\report.txt";
  DeleteFileW(report.c_str());
  SetEnvironmentVariableW(L"ZEYO_HELPER_REPORT", report.c_str());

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
  const ULONGLONG give_up_at = GetTickCount64() + 60000;
  for (;;) {
    const DWORD w = MsgWaitForMultipleObjects(1, &pi.hProcess, FALSE, 1000, QS_ALLINPUT);
    if (w == WAIT_OBJECT_0) break;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    if (GetTickCount64() > give_up_at) {
      TerminateProcess(pi.hProcess, 99);
      ADD_FAILURE() << "helper did not finish";
      break;
    }
  }
  GetExitCodeProcess(pi.hProcess, &run.exit_code);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  run.report = read_file(report);
  return run;
}

TEST(SingleInstance, FirstCopyOwnsNamedMutexAndHiddenWindow) {
  SingleInstanceWindow first(zeyo::identity::kAppId);
  auto role = first.claim([](std::string) {});
  ASSERT_TRUE(role.ok()) << role.error();
  EXPECT_EQ(*role, SingleInstance::Role::kFirst);

  HANDLE mutex = OpenMutexW(SYNCHRONIZE, FALSE, kMutex);
  EXPECT_NE(mutex, nullptr);
  if (mutex) CloseHandle(mutex);

  const HWND window = FindWindowW(kClass, kTitle);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window, first.window());
  EXPECT_FALSE(IsWindowVisible(window));
  RECT r{};
  GetWindowRect(window, &r);
  EXPECT_EQ(r.right - r.left, 0);
  EXPECT_EQ(r.bottom - r.top, 0);
  const auto ex = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE));
  const DWORD wanted = WS_EX_NOACTIVATE | WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TRANSPARENT;
  EXPECT_EQ(ex & wanted, wanted);

  // Another claim while the first lives finds the mutex taken.
  SingleInstanceWindow second(zeyo::identity::kAppId);
  role = second.claim([](std::string) {});
  ASSERT_TRUE(role.ok()) << role.error();
  EXPECT_EQ(*role, SingleInstance::Role::kSecond);
}

TEST(SingleInstance, WindowTakesOnlyTheHandoverTag) {
  std::vector<std::string> received;
  SingleInstanceWindow first(zeyo::identity::kAppId);
  ASSERT_TRUE(first.claim([&](std::string p) { received.push_back(std::move(p)); }).ok());

  const std::string payload("C:\\dir\0prog.exe\0zeyo://room/X1", 30);
  const struct {
    ULONG_PTR tag;
    LRESULT answer;
  } cases[] = {{1543, TRUE}, {1542, FALSE}, {1544, FALSE}, {0, FALSE}, {0x10607, FALSE}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tag);
    received.clear();
    COPYDATASTRUCT data{c.tag, static_cast<DWORD>(payload.size()), const_cast<char*>(payload.data())};
    EXPECT_EQ(SendMessageW(first.window(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data)), c.answer);
    if (c.answer) {
      ASSERT_EQ(received.size(), 1u);
      EXPECT_EQ(received[0], payload);
    } else {
      EXPECT_TRUE(received.empty());
    }
  }
}

TEST(SingleInstance, SecondProcessHandsOverDirectoryAndArguments) {
  std::vector<std::string> received;
  SingleInstanceWindow first(zeyo::identity::kAppId);
  auto role = first.claim([&](std::string p) { received.push_back(std::move(p)); });
  ASSERT_TRUE(role.ok() && *role == SingleInstance::Role::kFirst);

  const std::wstring helper = beside_this_program(L"zeyo_handover_helper.exe");
  const struct {
    const char* name;
    std::vector<std::wstring> args;
    std::wstring dir;
    bool delivers_link;
  } cases[] = {
      {"a join link", {L"zeyo://join?code=ABC123"}, L"Кинолад старт", true},
      {"two arguments", {L"--autostart", L"два слова"}, L"plain", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    received.clear();
    const std::wstring dir = temp_dir(c.dir);
    const HelperRun run = run_helper(helper, c.args, dir);
    EXPECT_EQ(run.exit_code, 0u);
    EXPECT_EQ(run.report, "handed-over");
    ASSERT_EQ(received.size(), 1u);

    const zeyo::Handover got = zeyo::decode_handover(received[0]);
    EXPECT_EQ(got.directory, win::narrow(dir));
    std::vector<std::string> expected{win::narrow(helper)};
    for (const auto& a : c.args) expected.push_back(win::narrow(a));
    EXPECT_EQ(got.args, expected);
    const auto link = zeyo::link_from_args(got.args, zeyo::identity::kDeepLinkScheme);
    EXPECT_EQ(link.has_value(), c.delivers_link);
    if (link) {
      EXPECT_EQ(*link, "zeyo://join?code=ABC123");
    }
  }
}

TEST(SingleInstance, SecondProcessWithoutFirstWindowGivesUpAndExitsZero) {
  // A first copy that hangs before its window exists: the mutex is held, no window answers.
  HANDLE held = CreateMutexW(nullptr, TRUE, kMutex);
  ASSERT_NE(held, nullptr);
  ASSERT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  const std::wstring helper = beside_this_program(L"zeyo_handover_helper.exe");
  const HelperRun run = run_helper(helper, {L"zeyo://join?code=ABC123"}, temp_dir(L"plain"));
  EXPECT_EQ(run.exit_code, 0u);
  EXPECT_EQ(run.report, "gave-up");
  EXPECT_EQ(FindWindowW(kClass, kTitle), nullptr);
  CloseHandle(held);
}

TEST(SingleInstance, LookupTriesFortyTimesTwentyFiveMillisecondsApart) {
  const HWND some_window = reinterpret_cast<HWND>(0x1234);
  const struct {
    int found_on_try;  // 0: never
    int tries;
    HWND result;
  } cases[] = {{1, 1, some_window}, {40, 40, some_window}, {0, 40, nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.found_on_try);
    int tries = 0;
    std::vector<DWORD> pauses;
    const HWND got = win::find_with_retries([&] { return ++tries == c.found_on_try ? some_window : nullptr; },
                                            [&](DWORD ms) { pauses.push_back(ms); });
    EXPECT_EQ(got, c.result);
    EXPECT_EQ(tries, c.tries);
    EXPECT_EQ(pauses, std::vector<DWORD>(c.tries - 1, 25));
  }
}

}  // namespace
