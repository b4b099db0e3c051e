// The deep-link scheme and start with the system, written to and read back from the real registry.
#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/windows/autostart.h"
#include "platform/windows/url_scheme.h"

namespace {

using zeyo::platform::windows::kApprovalKey;
using zeyo::platform::windows::kRunKey;
using zeyo::platform::windows::RegistryAutostart;
using zeyo::platform::windows::UrlSchemeRegistry;
using Bytes = std::vector<unsigned char>;

// Holds non-ASCII letters and a space, so the stored values show both the wide-text conversion and
// the quoting around the path.
constexpr char kExe[] = "C:\\Program Files\\Кинолад\\Zeyo.exe";

// One value as stored: its registry type and its raw bytes, compared byte for byte.
struct Raw {
  DWORD type = REG_NONE;
  Bytes data;
};

// Read with the plain query call, independent of the code under test.
std::optional<Raw> query(const wchar_t* path, const wchar_t* name) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return std::nullopt;
  Raw raw;
  DWORD size = 0;
  // The first call passes no buffer and only learns the size in bytes; the second fills a buffer
  // of that size. A missing key or value, or a failure in either call, gives nullopt.
  LSTATUS s = RegQueryValueExW(key, name, nullptr, &raw.type, nullptr, &size);
  if (s == ERROR_SUCCESS) {
    raw.data.resize(size);
    s = RegQueryValueExW(key, name, nullptr, &raw.type, raw.data.data(), &size);
  }
  RegCloseKey(key);
  if (s != ERROR_SUCCESS) return std::nullopt;
  return raw;
}

Bytes text_bytes(const std::wstring& text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.c_str());
  // Includes the terminating null, as a REG_SZ value read back does: with 2-byte wchar_t, L""
  // gives 2 bytes and L"ab" gives 6.
  return Bytes(p, p + (text.size() + 1) * sizeof(wchar_t));
}

void put(const wchar_t* path, const wchar_t* name, DWORD type, const Bytes& data) {
  HKEY key = nullptr;
  // ASSERT_EQ in a void helper only ends this function on failure; the calling test keeps going.
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(RegSetValueExW(key, name, 0, type, data.data(), static_cast<DWORD>(data.size())), ERROR_SUCCESS);
  RegCloseKey(key);
}

void erase(const wchar_t* path, const wchar_t* name) {
  HKEY key = nullptr;
  // A key or value that does not exist is ignored, so cases can clear both values before setting
  // them.
  if (RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return;
  RegDeleteValueW(key, name);
  RegCloseKey(key);
}

TEST(UrlScheme, RegistrationReadsBackExactly) {
  UrlSchemeRegistry registry;
  // Written twice: registration runs at every start and must overwrite its own values.
  ASSERT_TRUE(registry.register_scheme("zeyo", "C:\\old\\Zeyo.exe").ok());
  const auto status = registry.register_scheme("zeyo", kExe);
  ASSERT_TRUE(status.ok()) << status.error();

  const struct {
    const wchar_t* path;
    const wchar_t* name;
    std::wstring text;
  } cases[] = {
      {L"Software\\Classes\\zeyo", nullptr, L"URL:zeyo protocol"},
      {L"Software\\Classes\\zeyo", L"URL Protocol", L""},
      {L"Software\\Classes\\zeyo\\DefaultIcon", nullptr, L"C:\\Program Files\\Кинолад\\Zeyo.exe,0"},
      {L"Software\\Classes\\zeyo\\shell\\open\\command", nullptr,
       L"\"C:\\Program Files\\Кинолад\\Zeyo.exe\" \"%1\""},
  };
  // Every value must be REG_SZ with exactly the expected text and its null; a name of nullptr
  // reads the key's default value.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.path, c.path + wcslen(c.path)));
    const auto raw = query(c.path, c.name);
    ASSERT_TRUE(raw.has_value());
    EXPECT_EQ(raw->type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(raw->data, text_bytes(c.text));
  }
}

TEST(Autostart, EnableWritesQuotedCommandAndApprovalThenDisableRemovesIt) {
  RegistryAutostart autostart;
  ASSERT_TRUE(autostart.enable(kExe).ok());

  // The Run value must hold the path in quotes, since it contains a space, followed by
  // --autostart.
  const auto run = query(kRunKey, L"Zeyo");
  ASSERT_TRUE(run.has_value());
  EXPECT_EQ(run->type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(run->data, text_bytes(L"\"C:\\Program Files\\Кинолад\\Zeyo.exe\" --autostart"));
  const auto approval = query(kApprovalKey, L"Zeyo");
  ASSERT_TRUE(approval.has_value());
  EXPECT_EQ(approval->type, static_cast<DWORD>(REG_BINARY));
  EXPECT_EQ(approval->data, (Bytes{2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  auto enabled = autostart.is_enabled();
  ASSERT_TRUE(enabled.ok()) << enabled.error();
  EXPECT_TRUE(*enabled);

  // Disabling removes the Run value itself, and is_enabled then reports false.
  ASSERT_TRUE(autostart.disable().ok());
  EXPECT_FALSE(query(kRunKey, L"Zeyo").has_value());
  enabled = autostart.is_enabled();
  ASSERT_TRUE(enabled.ok()) << enabled.error();
  EXPECT_FALSE(*enabled);
  // Nothing left to remove is not an error.
  const auto again = autostart.disable();
  EXPECT_TRUE(again.ok()) << again.error();
}

TEST(Autostart, IsEnabledFollowsRunValueAndApproval) {
  const Bytes run_text = text_bytes(L"\"C:\\Zeyo.exe\" --autostart");
  const Bytes off_at = {3, 0, 0, 0, 0x80, 0x3E, 0xD5, 0xDE, 0xB1, 0x9D, 0x01, 0x00};  // 3 + time switched off
  // Among rows with a text Run value, only the switched-off row with bytes after the leading 3
  // expects false; a missing Run value or a REG_DWORD one expects false.
  const struct {
    const char* name;
    std::optional<std::pair<DWORD, Bytes>> run;
    std::optional<Bytes> approval;
    bool expected;
  } cases[] = {
      {"no run value", std::nullopt, Bytes{2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, false},
      {"run value that is not text", std::pair{DWORD{REG_DWORD}, Bytes{1, 0, 0, 0}}, std::nullopt, false},
      {"no approval value", std::pair{DWORD{REG_SZ}, run_text}, std::nullopt, true},
      {"approved", std::pair{DWORD{REG_SZ}, run_text}, Bytes{2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, true},
      {"switched off", std::pair{DWORD{REG_SZ}, run_text}, off_at, false},
      {"switched off, no time", std::pair{DWORD{REG_SZ}, run_text}, Bytes{3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       true},
      {"shorter than eight bytes", std::pair{DWORD{REG_SZ}, run_text}, Bytes{3, 0, 0, 1, 1, 1, 1}, true},
  };
  RegistryAutostart autostart;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both values are cleared before each row so nothing from the previous row affects the result.
    erase(kRunKey, L"Zeyo");
    erase(kApprovalKey, L"Zeyo");
    if (c.run) put(kRunKey, L"Zeyo", c.run->first, c.run->second);
    if (c.approval) put(kApprovalKey, L"Zeyo", REG_BINARY, *c.approval);
    auto enabled = autostart.is_enabled();
    ASSERT_TRUE(enabled.ok()) << enabled.error();
    EXPECT_EQ(*enabled, c.expected);
  }
}

TEST(Autostart, EnablingAfterSwitchOffApprovesAgain) {
  RegistryAutostart autostart;
  ASSERT_TRUE(autostart.enable(kExe).ok());
  // Overwrites the approval just written by enable with a leading 3 and non-zero bytes, which
  // is_enabled must read as off.
  put(kApprovalKey, L"Zeyo", REG_BINARY, {3, 0, 0, 0, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x01});
  auto enabled = autostart.is_enabled();
  ASSERT_TRUE(enabled.ok());
  ASSERT_FALSE(*enabled);

  // A second enable must rewrite the approval back to the twelve bytes enable writes, not keep the
  // switched-off one.
  ASSERT_TRUE(autostart.enable(kExe).ok());
  const auto approval = query(kApprovalKey, L"Zeyo");
  ASSERT_TRUE(approval.has_value());
  EXPECT_EQ(approval->data, (Bytes{2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  enabled = autostart.is_enabled();
  ASSERT_TRUE(enabled.ok());
  EXPECT_TRUE(*enabled);
}

}  // namespace
