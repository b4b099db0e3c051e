/*
 * Thin wrappers that hold registry handles in the move-only RegistryKey and registry data in
 * RegistryValue, passing every Win32 status back unchanged so callers decide which ones count as
 * success.
 */
#include "platform/windows/registry.h"

#include <cstring>

namespace zeyo::platform::windows {

RegistryKey& RegistryKey::operator=(RegistryKey&& other) noexcept {
  if (this != &other) {
    // The key held before is closed first; the self-move check stops a key from closing itself.
    if (key_) RegCloseKey(key_);
    key_ = other.key_;
    other.key_ = nullptr;
  }
  return *this;
}

RegistryKey::~RegistryKey() {
  if (key_) RegCloseKey(key_);
}

LSTATUS create_key(HKEY root, std::wstring_view path, RegistryKey& out) {
  const std::wstring p(path);
  HKEY key = nullptr;
  // Opens the key if it exists and creates it otherwise, with write access only; `out` is replaced
  // only on success.
  const LSTATUS s = RegCreateKeyExW(root, p.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr,
                                    &key, nullptr);
  if (s == ERROR_SUCCESS) out = RegistryKey(key);
  return s;
}

LSTATUS open_key(HKEY root, std::wstring_view path, REGSAM access, RegistryKey& out) {
  const std::wstring p(path);
  HKEY key = nullptr;
  const LSTATUS s = RegOpenKeyExW(root, p.c_str(), 0, access, &key);
  if (s == ERROR_SUCCESS) out = RegistryKey(key);
  return s;
}

LSTATUS set_text(HKEY key, std::wstring_view name, std::wstring_view value) {
  const std::wstring n(name);
  const std::wstring v(value);
  // The count includes the terminating zero: a 4-character value is stored as 10 bytes.
  const auto bytes = static_cast<DWORD>((v.size() + 1) * sizeof(wchar_t));
  return RegSetValueExW(key, n.empty() ? nullptr : n.c_str(), 0, REG_SZ,
                        reinterpret_cast<const BYTE*>(v.c_str()), bytes);
}

LSTATUS set_binary(HKEY key, std::wstring_view name, const std::vector<unsigned char>& value) {
  const std::wstring n(name);
  return RegSetValueExW(key, n.c_str(), 0, REG_BINARY, value.data(), static_cast<DWORD>(value.size()));
}

LSTATUS read_value(HKEY root, std::wstring_view path, std::wstring_view name, RegistryValue& out) {
  const std::wstring p(path);
  const std::wstring n(name);
  const wchar_t* value_name = n.empty() ? nullptr : n.c_str();
  // The value may change size between the two calls; retry while it grows.
  for (;;) {
    DWORD type = REG_NONE;
    DWORD size = 0;
    // This first call only asks for the size; RRF_NOEXPAND returns expandable text as stored and
    // RRF_RT_ANY accepts any type.
    LSTATUS s = RegGetValueW(root, p.c_str(), value_name, RRF_RT_ANY | RRF_NOEXPAND, &type, nullptr, &size);
    if (s != ERROR_SUCCESS) return s;
    std::vector<unsigned char> data(size);
    s = RegGetValueW(root, p.c_str(), value_name, RRF_RT_ANY | RRF_NOEXPAND, &type, data.data(), &size);
    if (s == ERROR_MORE_DATA) continue;
    if (s != ERROR_SUCCESS) return s;
    // The second call reports the bytes it actually wrote, which can be fewer than the size asked
    // for.
    data.resize(size);
    out.type = type;
    out.data = std::move(data);
    return ERROR_SUCCESS;
  }
}

LSTATUS delete_value(HKEY root, std::wstring_view path, std::wstring_view name) {
  RegistryKey key;
  LSTATUS s = open_key(root, path, KEY_SET_VALUE, key);
  if (s != ERROR_SUCCESS) return s;
  const std::wstring n(name);
  // A missing key or a missing value both come back as ERROR_FILE_NOT_FOUND, from the open or from
  // the delete.
  return RegDeleteValueW(key.get(), n.c_str());
}

std::optional<std::wstring> as_text(const RegistryValue& value) {
  if (value.type != REG_SZ) return std::nullopt;
  // An odd byte count drops its last byte: 7 bytes give 3 characters.
  std::wstring text(value.data.size() / sizeof(wchar_t), L'\0');
  if (!text.empty()) std::memcpy(text.data(), value.data.data(), text.size() * sizeof(wchar_t));
  // Stored text normally ends in one zero; a value written without one is still text.
  while (!text.empty() && text.back() == L'\0') text.pop_back();
  return text;
}

}  // namespace zeyo::platform::windows
