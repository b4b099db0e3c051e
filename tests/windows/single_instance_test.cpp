// Single instance with the real named mutex and window messages. The hand-over tests start the helper
// program as the second copy; this process is the first.
#include "platform/windows/single_instance.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/deep_links.h"
#include "lib/handover.h"
#include "lib/identity.h"
#include "platform/windows/text.h"
#include "windows/helper_process.h"

namespace {

using zeyo::platform::SingleInstance;
using zeyo::platform::windows::SingleInstanceWindow;
using zeyo::test::run_helper;
using zeyo::test::temp_dir;
namespace win = zeyo::platform::windows;

// The tests look up the first copy's mutex and window by these names, so they must match the names
// SingleInstanceWindow uses for kAppId.
constexpr wchar_t kMutex[] = L"ru.tarnwell.zeyo-sim";
constexpr wchar_t kClass[] = L"ru.tarnwell.zeyo-sic";
constexpr wchar_t kTitle[] = L"ru.tarnwell.zeyo-siw";

TEST(SingleInstance, FirstCopyOwnsNamedMutexAndHiddenWindow) {
  SingleInstanceWindow first(zeyo::identity::kAppId);
  auto role = first.claim([](std::string) {});
  ASSERT_TRUE(role.ok()) << role.error();
  EXPECT_EQ(*role, SingleInstance::Role::kFirst);

  // OpenMutexW finds the mutex only if claim created it under exactly this name.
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
  // Each of the four extended styles must be set; others may be set too.
  EXPECT_EQ(ex & wanted, wanted);

  // Another claim while the first lives finds the mutex taken.
  SingleInstanceWindow second(zeyo::identity::kAppId);
  role = second.claim([](std::string) {});
  ASSERT_TRUE(role.ok()) << role.error();
  // The second object lives in the same process, yet still gets kSecond, because the named mutex
  // already exists.
  EXPECT_EQ(*role, SingleInstance::Role::kSecond);
}

TEST(SingleInstance, WindowTakesOnlyTheHandoverTag) {
  std::vector<std::string> received;
  SingleInstanceWindow first(zeyo::identity::kAppId);
  ASSERT_TRUE(first.claim([&](std::string p) { received.push_back(std::move(p)); }).ok());

  // The explicit length keeps the embedded nulls: 6 + 1 + 8 + 1 + 14 = 30 bytes, so the receiver
  // must get the bytes whole, not cut at the first null.
  const std::string payload("C:\\dir\0prog.exe\0zeyo://room/X1", 30);
  const struct {
    ULONG_PTR tag;
    LRESULT answer;
  } cases[] = {{1543, TRUE}, {1542, FALSE}, {1544, FALSE}, {0, FALSE}, {0x10607, FALSE}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tag);
    received.clear();
    COPYDATASTRUCT data{c.tag, static_cast<DWORD>(payload.size()), const_cast<char*>(payload.data())};
    // SendMessageW from the window's own thread calls the window procedure directly, so the
    // receiver has run before the checks below.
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
    // run_helper pumps messages while the helper runs, so first's window on this thread takes the
    // hand-over before run_helper returns.
    const zeyo::test::HelperRun run = run_helper(c.args, dir);
    EXPECT_EQ(run.exit_code, 0u);
    EXPECT_EQ(run.report, "handed-over");
    ASSERT_EQ(received.size(), 1u);

    const zeyo::Handover got = zeyo::decode_handover(received[0]);
    EXPECT_EQ(got.directory, win::narrow(dir));
    std::vector<std::string> expected{win::narrow(zeyo::test::helper_path())};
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
  // ERROR_SUCCESS shows the mutex was newly created here, not left over from another copy, which
  // would give ERROR_ALREADY_EXISTS.
  ASSERT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  const zeyo::test::HelperRun run = run_helper({L"zeyo://join?code=ABC123"}, temp_dir(L"plain"));
  EXPECT_EQ(run.exit_code, 0u);
  EXPECT_EQ(run.report, "gave-up");
  // No window with the first copy's names exists, so the helper had nobody to hand over to.
  EXPECT_EQ(FindWindowW(kClass, kTitle), nullptr);
  CloseHandle(held);
}

}  // namespace
