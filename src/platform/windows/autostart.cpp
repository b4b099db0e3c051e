/*
 * Turns start-with-the-system on and off for the current user with two same-named values under
 * HKCU: a REG_SZ command in the Run key and a binary approval value. enable writes both, disable
 * removes only the Run value, and is_enabled looks at the approval value only once the Run value
 * is text.
 */
#include "platform/windows/autostart.h"

#include <algorithm>

#include "lib/identity.h"
#include "lib/secure_storage.h"
#include "platform/windows/registry.h"
#include "platform/windows/text.h"

namespace zeyo::platform::windows {
namespace {

// Built once on first use and shared by every call, so reads, writes and error texts all use the
// same value name.
const std::wstring& value_name() {
  static const std::wstring name = widen(zeyo::identity::kProductName);
  return name;
}

Error registry_error(std::string_view what, const wchar_t* key, LSTATUS s) {
  return error("Start with the system: cannot " + std::string(what) + " HKCU\\" + narrow(key) + "\\" +
               narrow(value_name()) + ": " + zeyo::secure::windows_error_text(s));
}

}  // namespace

std::vector<unsigned char> approved_value() {
  std::vector<unsigned char> v(12, 0);
  v[0] = 2;
  return v;
}

// Only the last eight bytes count: a 12-byte value with any non-zero byte among bytes 4 to 11
// reads as switched off, while approved_value() passes because its bytes 1 to 11 are zero.
bool approval_allows(const std::vector<unsigned char>& value) {
  if (value.size() < 8) return true;
  return std::all_of(value.end() - 8, value.end(), [](unsigned char b) { return b == 0; });
}

Status RegistryAutostart::enable(const std::string& executable) {
  // The path is quoted: unquoted, a path with blanks lets C:\Program.exe start in its place.
  const std::wstring command = L"\"" + widen(executable) + L"\" " + widen(zeyo::identity::kAutostartArg);
  RegistryKey run;
  LSTATUS s = create_key(HKEY_CURRENT_USER, kRunKey, run);
  if (s == ERROR_SUCCESS) s = set_text(run.get(), value_name(), command);
  // A failed Run write returns here, before the approval key is touched.
  if (s != ERROR_SUCCESS) return registry_error("write", kRunKey, s);

  // Rewritten every time, so enabling also undoes a switch-off made in the system's start-up settings.
  RegistryKey approval;
  s = create_key(HKEY_CURRENT_USER, kApprovalKey, approval);
  if (s == ERROR_SUCCESS) s = set_binary(approval.get(), value_name(), approved_value());
  if (s != ERROR_SUCCESS) return registry_error("write", kApprovalKey, s);
  return Status::success();
}

Status RegistryAutostart::disable() {
  const LSTATUS s = delete_value(HKEY_CURRENT_USER, kRunKey, value_name());
  // A value that is already gone counts as disabled, so a second call also succeeds; the approval
  // value is left in place.
  if (s == ERROR_SUCCESS || s == ERROR_FILE_NOT_FOUND) return Status::success();
  return registry_error("delete", kRunKey, s);
}

Result<bool> RegistryAutostart::is_enabled() {
  RegistryValue run;
  LSTATUS s = read_value(HKEY_CURRENT_USER, kRunKey, value_name(), run);
  if (s == ERROR_FILE_NOT_FOUND) return false;
  if (s != ERROR_SUCCESS) return registry_error("read", kRunKey, s);
  if (run.type != REG_SZ) return false;

  RegistryValue approval;
  s = read_value(HKEY_CURRENT_USER, kApprovalKey, value_name(), approval);
  if (s == ERROR_FILE_NOT_FOUND) return true;
  if (s != ERROR_SUCCESS) return registry_error("read", kApprovalKey, s);
  return approval_allows(approval.data);
}

}  // namespace zeyo::platform::windows
