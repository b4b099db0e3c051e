// System notifications on Windows: toasts under the application's user model ID. The toast itself goes
// through a presenter, so the rules (the identity, the toast's text, failures) are tested where the
// system's toast classes are missing (Wine has none).
#pragma once

#include <windows.h>

#include <string>

#include "platform/notifier.h"

namespace zeyo::platform::windows {

// A toast under an identity no shortcut carries is dropped silently, which is the case for a program run
// from its build folder; those raise it under the system's own shell identity instead.
inline constexpr wchar_t kDevelopmentToastIdentity[] =
    L"{1AC14E77-02E7-4E5D-B744-2EB1AE5198B7}\\WindowsPowerShell\\v1.0\\powershell.exe";

// True when a folder on the executable's path is named "build" or "build-…" (any case).
bool runs_from_build_folder(const std::wstring& executable);
std::wstring toast_app_id(const std::wstring& executable, const std::wstring& app_id);

// The toast's XML: the title and the body as two text lines, escaped; characters XML cannot carry dropped.
std::wstring toast_xml(const platform::Notification& notification);

class ToastPresenter {
 public:
  virtual ~ToastPresenter() = default;
  virtual HRESULT show(const std::wstring& app_id, const std::wstring& xml) = 0;
};

// The WinRT toast classes, reached through the smallest declarations of our own (no SDK headers exist
// for them here). The calling thread must have COM.
class WinRtToastPresenter final : public ToastPresenter {
 public:
  HRESULT show(const std::wstring& app_id, const std::wstring& xml) override;
};

class ToastNotifier final : public platform::Notifier {
 public:
  ToastNotifier(ToastPresenter& presenter, std::wstring app_id)
      : presenter_(presenter), app_id_(std::move(app_id)) {}
  // Shown or refused at once, so `done` runs before this returns.
  void notify(const platform::Notification& notification, Done done) override;

 private:
  ToastPresenter& presenter_;
  std::wstring app_id_;
};

}  // namespace zeyo::platform::windows
