// Toasts: Wine has no toast classes (activating them answers "class not registered"), so the rules are
// tested over a recording presenter, and the real presenter only for how its failure reaches the page.
#include "platform/windows/toast.h"

#include <gtest/gtest.h>
#include <objbase.h>

#include <vector>

#include "fakes/fake_desktop.h"
#include "lib/bridge/builtins.h"
#include "unit/page_call.h"

namespace zeyo::platform::windows {
namespace {

// RecordingPresenter keeps each (app id, XML) pair it is asked to show and answers with `answer`.
class RecordingPresenter final : public ToastPresenter {
 public:
  HRESULT show(const std::wstring& app_id, const std::wstring& xml) override {
    shown.emplace_back(app_id, xml);
    return answer;
  }
  std::vector<std::pair<std::wstring, std::wstring>> shown;
  HRESULT answer = S_OK;
};

// By these cases, only a directory in the path marks a build folder: one named "Build" in any
// letter case, or one starting with "build-". A folder that merely starts with those letters does
// not count, and neither does the executable's own file name.
TEST(Toast, RaisedUnderTheAppsIdentityExceptFromABuildFolder) {
  const struct {
    const wchar_t* executable;
    bool build_folder;
  } cases[] = {
      {L"C:\\Program Files\\Zeyo\\zeyo-desktop.exe", false},
      {L"C:\\Users\\anna\\AppData\\Local\\Zeyo\\zeyo-desktop.exe", false},
      {L"Z:\\work\\main\\build-windows\\zeyo-desktop.exe", true},
      {L"D:\\src\\zeyo\\Build\\Release\\zeyo-desktop.exe", true},
      {L"C:\\buildings\\zeyo-desktop.exe", false},
      {L"C:\\Zeyo\\build-windows.exe", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(runs_from_build_folder(c.executable), c.build_folder) << c.executable;
    // A build-folder executable raises toasts under kDevelopmentToastIdentity. Every other path
    // uses the identity passed in.
    EXPECT_EQ(toast_app_id(c.executable, L"ru.tarnwell.zeyo"),
              c.build_folder ? kDevelopmentToastIdentity : L"ru.tarnwell.zeyo");
  }
}

TEST(Toast, TitleAndBodyArePlainTextInTheToast) {
  EXPECT_EQ(toast_xml({"«Кинолад» работает в трее", "Выйти — правой кнопкой."}),
            L"<toast><visual><binding template=\"ToastGeneric\"><text>«Кинолад» работает в трее</text>"
            L"<text>Выйти — правой кнопкой.</text></binding></visual></toast>");
  // Other people's words: markup stays text, characters XML cannot hold are dropped.
  EXPECT_EQ(toast_xml({"<b>Аня</b> & \"Ко\" 'x'", std::string("a\x01"
                                                              "b\nc\td\x1f",
                                                              10)}),
            L"<toast><visual><binding template=\"ToastGeneric\"><text>&lt;b&gt;Аня&lt;/b&gt; &amp; "
            L"&quot;Ко&quot; &apos;x&apos;</text><text>ab\nc\td</text></binding></visual></toast>");
}

TEST(Toast, ThePagesNotificationBecomesAToastAndAFailureItsErrorText) {
  RecordingPresenter presenter;
  ToastNotifier notifier(presenter, L"ru.tarnwell.zeyo");
  fakes::FakeWindowOperations windows;
  fakes::FakeTaskbar taskbar;
  fakes::FakeOpener opener;
  bridge::Dispatcher d("0123456789abcdefghij");
  // Every service except the notifier is a fake, so the notifier is the one path under test from
  // page call to presenter.
  bridge::add_builtin_commands(d, {.app_name = "Zeyo",
                                   .app_version = "0.1.51",
                                   .windows = windows,
                                   .taskbar = taskbar,
                                   .notifier = notifier,
                                   .opener = opener});
  // Both permission commands answer as granted without asking the presenter.
  EXPECT_EQ(*bridge::page_call(d, "main", "notification_is_permission_granted"), true);
  EXPECT_EQ(*bridge::page_call(d, "main", "notification_request_permission"), "granted");
  EXPECT_TRUE(
      bridge::page_call(d, "main", "notification_notify", {{"title", "Привет"}, {"body", "Аня"}}).ok());
  // One successful notify must reach the presenter exactly once, under the identity the notifier
  // was built with.
  ASSERT_EQ(presenter.shown.size(), 1u);
  EXPECT_EQ(presenter.shown[0].first, L"ru.tarnwell.zeyo");
  EXPECT_NE(presenter.shown[0].second.find(L"<text>Привет</text><text>Аня</text>"), std::wstring::npos);

  presenter.answer = E_ACCESSDENIED;
  const auto refused = bridge::page_call(d, "main", "notification_notify", {{"title", "t"}});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().rfind("Could not show the notification: ", 0), 0u) << refused.error();
  // A refused show becomes the page's error text: a fixed prefix, then the HRESULT in hex inside
  // parentheses.
  EXPECT_NE(refused.error().find("(0x80070005)"), std::string::npos) << refused.error();
}

TEST(Toast, WithoutTheSystemsToastClassesTheRealPresenterFailsWithTheirCode) {
  ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
  WinRtToastPresenter real;
  ToastNotifier notifier(real, L"ru.tarnwell.zeyo");
  // `outcome` starts as a sentinel error. If the callback never ran, the final check would fail on
  // "not called" instead of passing by accident.
  std::optional<ServiceError> outcome = ServiceError{ServiceError::Kind::kFailed, "not called"};
  notifier.notify({"Кинолад", "тест"}, [&](std::optional<ServiceError> e) { outcome = std::move(e); });
  // COM is released before the checks. This only works because notify has to call its callback
  // before returning.
  CoUninitialize();
  ASSERT_TRUE(outcome);
  EXPECT_NE(outcome->message.find("0x80040154"), std::string::npos) << outcome->message;
}

}  // namespace
}  // namespace zeyo::platform::windows
