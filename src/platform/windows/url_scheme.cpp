/*
 * Registers a URL scheme for the current user by writing three registry keys in order through
 * write_key, returning the first failure.
 */
#include "platform/windows/url_scheme.h"

#include "lib/secure_storage.h"
#include "platform/windows/registry.h"
#include "platform/windows/text.h"

namespace zeyo::platform::windows {
namespace {

// Writes one key's values; stops at the first failure and names it.
Status write_key(const std::wstring& path,
                 std::initializer_list<std::pair<std::wstring, std::wstring>> values) {
  RegistryKey key;
  LSTATUS s = create_key(HKEY_CURRENT_USER, path, key);
  for (auto it = values.begin(); s == ERROR_SUCCESS && it != values.end(); ++it)
    s = set_text(key.get(), it->first, it->second);
  if (s == ERROR_SUCCESS) return Status::success();
  return error("Could not register the URL scheme at HKCU\\" + narrow(path) + ": " +
               zeyo::secure::windows_error_text(s));
}

}  // namespace

Status UrlSchemeRegistry::register_scheme(std::string_view scheme, const std::string& executable) {
  const std::wstring root = L"Software\\Classes\\" + widen(scheme);
  const std::wstring exe = widen(executable);
  // The empty value name is the key's default value, and the empty URL Protocol value marks the
  // key as a URL scheme.
  if (auto s = write_key(root, {{L"", L"URL:" + widen(scheme) + L" protocol"}, {L"URL Protocol", L""}}); !s)
    return s;
  if (auto s = write_key(root + L"\\DefaultIcon", {{L"", exe + L",0"}}); !s) return s;
  // The shell puts the opened URL in place of %1, quoted so that spaces stay within one argument.
  return write_key(root + L"\\shell\\open\\command", {{L"", L"\"" + exe + L"\" \"%1\""}});
}

}  // namespace zeyo::platform::windows
