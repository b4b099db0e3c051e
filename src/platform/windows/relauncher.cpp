/*
 * Builds quoted Windows command lines and starts a new copy of the program that can wait for this
 * one to end. start_after_exit passes an inheritable handle to this process through an environment
 * variable, and wait_for_previous_copy, running in the new copy, reads that variable, clears it
 * and waits on the handle.
 */
#include "platform/windows/relauncher.h"

#include <windows.h>

#include <cwchar>

#include "lib/secure_storage.h"
#include "platform/windows/text.h"

namespace zeyo::platform::windows {
namespace {

// The command-line rules: backslashes count only before a double quote.
std::wstring quoted(const std::wstring& arg) {
  // An empty argument still gets quotes, so it passes as "" instead of vanishing.
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
  std::wstring out = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // One backslash before a quote becomes three backslashes and the quote; backslashes before any
    // other character stay as they are.
    out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    out += c;
  }
  out.append(backslashes * 2, L'\\');
  return out + L"\"";
}

}  // namespace

std::wstring command_line(const std::wstring& program, const std::vector<std::string>& args) {
  std::wstring line = quoted(program);
  for (const auto& a : args) line += L" " + quoted(widen(a));
  return line;
}

PreviousCopy wait_for_previous_copy(unsigned long timeout_ms) {
  wchar_t value[32] = {};
  const DWORD n = GetEnvironmentVariableW(kRelaunchWaitVariable, value, static_cast<DWORD>(std::size(value)));
  // Zero means unset; a return at or above the buffer size means the text did not fit.
  if (n == 0 || n >= std::size(value)) return PreviousCopy::kNone;
  // Not for our own children.
  SetEnvironmentVariableW(kRelaunchWaitVariable, nullptr);
  wchar_t* end = nullptr;
  const auto raw = std::wcstoull(value, &end, 10);
  if (!end || *end != L'\0' || raw == 0) return PreviousCopy::kNone;
  const auto handle = reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(raw));
  // Anything but one of our own process handles is ignored.
  if (GetProcessId(handle) == 0) return PreviousCopy::kNone;
  const DWORD waited = WaitForSingleObject(handle, timeout_ms);
  CloseHandle(handle);
  // A timeout and a failed wait both report kStillRunning.
  return waited == WAIT_OBJECT_0 ? PreviousCopy::kEnded : PreviousCopy::kStillRunning;
}

Status ProcessRelauncher::start_after_exit(const std::string& executable,
                                           const std::vector<std::string>& args) {
  HANDLE self = nullptr;
  // Inheritable and limited to waiting and querying, so the child receives its own copy of this
  // handle through CreateProcessW's inherit flag.
  if (!DuplicateHandle(GetCurrentProcess(), GetCurrentProcess(), GetCurrentProcess(), &self,
                       SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, TRUE, 0))
    return error(zeyo::secure::windows_error_text(GetLastError()));
  // The child reads the variable from the environment it inherits; ours goes back as it was.
  SetEnvironmentVariableW(kRelaunchWaitVariable,
                          std::to_wstring(reinterpret_cast<std::uintptr_t>(self)).c_str());
  const std::wstring program = widen(executable);
  std::wstring line = command_line(program, args);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  // CreateProcessW may write into the command line, which is why a mutable buffer is passed.
  const BOOL started =
      CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
  // Read at once, before SetEnvironmentVariableW and CloseHandle can change the last-error value.
  const DWORD failure = GetLastError();
  SetEnvironmentVariableW(kRelaunchWaitVariable, nullptr);
  // The child keeps its inherited copy, so closing ours does not end its wait.
  CloseHandle(self);
  if (!started) return error(zeyo::secure::windows_error_text(failure));
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return Status::success();
}

}  // namespace zeyo::platform::windows
