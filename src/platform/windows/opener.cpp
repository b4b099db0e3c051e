#include "platform/windows/opener.h"

#include <windows.h>
// shellapi.h needs windows.h first.
#include <shellapi.h>

#include <algorithm>

#include "lib/external_links.h"
#include "lib/secure_storage.h"
#include "platform/windows/text.h"

namespace zeyo::platform::windows {
namespace {

Status shell_execute(const std::wstring& file, const std::wstring& parameters) {
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  // No error dialogs of the system's own: the failure goes back to the caller.
  info.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
  info.lpVerb = L"open";
  info.lpFile = file.c_str();
  info.lpParameters = parameters.empty() ? nullptr : parameters.c_str();
  info.nShow = SW_SHOWNORMAL;
  if (ShellExecuteExW(&info)) return Status::success();
  return error(zeyo::secure::windows_error_text(GetLastError()));
}

}  // namespace

void ShellOpener::open_url(const std::string& url, Done done) {
  // Checked here too, not only by the page's command: a control character or a scheme the shell would
  // hand to a program must never reach ShellExecute.
  const bool control =
      std::any_of(url.begin(), url.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
  if (control || !may_open_outside(url))
    return done(error("only http, https, mailto and tel addresses are opened"));
  done(shell_execute(widen(url), L""));
}

void ShellOpener::reveal(const std::string& path, Done done) {
  const std::wstring wide = widen(path);
  if (wide.find(L'"') != std::wstring::npos) return done(error("the path holds a double quote"));
  done(shell_execute(L"explorer.exe", L"/select,\"" + wide + L"\""));
}

}  // namespace zeyo::platform::windows
