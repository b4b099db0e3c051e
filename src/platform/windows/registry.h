// Small RAII layer over the registry calls the shell needs: text and binary values under HKCU.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zeyo::platform::windows {

class RegistryKey {
 public:
  RegistryKey() = default;
  explicit RegistryKey(HKEY key) : key_(key) {}
  RegistryKey(RegistryKey&& other) noexcept : key_(other.key_) { other.key_ = nullptr; }
  RegistryKey& operator=(RegistryKey&& other) noexcept;
  RegistryKey(const RegistryKey&) = delete;
  RegistryKey& operator=(const RegistryKey&) = delete;
  ~RegistryKey();

  HKEY get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

struct RegistryValue {
  DWORD type = REG_NONE;
  std::vector<unsigned char> data;
};

// Each call returns the Win32 status (ERROR_SUCCESS on success).
LSTATUS create_key(HKEY root, std::wstring_view path, RegistryKey& out);
LSTATUS open_key(HKEY root, std::wstring_view path, REGSAM access, RegistryKey& out);
// An empty name addresses the key's default value. Text is stored with its terminating zero.
LSTATUS set_text(HKEY key, std::wstring_view name, std::wstring_view value);
LSTATUS set_binary(HKEY key, std::wstring_view name, const std::vector<unsigned char>& value);
LSTATUS read_value(HKEY root, std::wstring_view path, std::wstring_view name, RegistryValue& out);
LSTATUS delete_value(HKEY root, std::wstring_view path, std::wstring_view name);

// The text of a REG_SZ value without its terminating zero; nullopt for any other type.
std::optional<std::wstring> as_text(const RegistryValue& value);

}  // namespace zeyo::platform::windows
