#include "platform/windows/credential_store.h"

// wincred.h needs windows.h first.
// clang-format off
#include <windows.h>
#include <wincred.h>
// clang-format on

#include <memory>

namespace zeyo::platform::windows {
namespace {

using zeyo::secure::StoreReport;

std::wstring wide(std::string_view utf8) {
  const std::u16string units = zeyo::secure::to_utf16(utf8);
  return std::wstring(units.begin(), units.end());
}

// Wipes the system's copy of the secret before handing the buffer back to it.
struct CredentialRelease {
  void operator()(CREDENTIALW* c) const {
    if (c->CredentialBlob) zeyo::secure::wipe(c->CredentialBlob, c->CredentialBlobSize);
    CredFree(c);
  }
};

}  // namespace

StoreReport report_of_error(unsigned long code) {
  StoreReport o;
  if (code == ERROR_NOT_FOUND) {
    o.kind = StoreReport::Kind::not_found;
    return o;
  }
  o.kind = code == ERROR_NO_SUCH_LOGON_SESSION ? StoreReport::Kind::no_access : StoreReport::Kind::failure;
  o.reason = zeyo::secure::windows_error_text(code);
  return o;
}

StoreReport CredentialStore::read(const zeyo::secure::Identity& id, std::string& value_out) {
  const std::wstring target = wide(id.target);
  CREDENTIALW* raw = nullptr;
  if (!CredReadW(target.c_str(), CRED_TYPE_GENERIC, 0, &raw)) return report_of_error(GetLastError());
  const std::unique_ptr<CREDENTIALW, CredentialRelease> cred(raw);
  auto text = zeyo::secure::from_utf16le_bytes(cred->CredentialBlob, cred->CredentialBlobSize);
  if (!text) {
    StoreReport o;
    o.kind = StoreReport::Kind::bad_data;
    return o;
  }
  value_out = std::move(*text);
  // A short text lives inside the string object itself and a move copies it: wipe the source too.
  zeyo::secure::wipe(*text);
  return StoreReport::ok();
}

StoreReport CredentialStore::write(const zeyo::secure::Identity& id, std::string_view value) {
  const std::wstring target = wide(id.target);
  const std::wstring user = wide(id.user);
  const std::wstring comment = wide(zeyo::secure::kComment);
  std::wstring alias;
  // x86-64 is little-endian, so the units' own bytes are the UTF-16LE blob; no terminating zero.
  std::u16string blob = zeyo::secure::to_utf16(value);

  CREDENTIALW cred{};
  cred.Flags = 0;
  cred.Type = CRED_TYPE_GENERIC;
  cred.TargetName = const_cast<wchar_t*>(target.c_str());
  cred.Comment = const_cast<wchar_t*>(comment.c_str());
  cred.CredentialBlobSize = static_cast<DWORD>(blob.size() * sizeof(char16_t));
  cred.CredentialBlob = reinterpret_cast<BYTE*>(blob.data());
  cred.Persist = CRED_PERSIST_ENTERPRISE;
  cred.AttributeCount = 0;
  cred.Attributes = nullptr;
  cred.TargetAlias = alias.data();
  cred.UserName = const_cast<wchar_t*>(user.c_str());

  const bool written = CredWriteW(&cred, 0);
  const DWORD code = written ? ERROR_SUCCESS : GetLastError();
  zeyo::secure::wipe(blob);
  return written ? StoreReport::ok() : report_of_error(code);
}

StoreReport CredentialStore::erase(const zeyo::secure::Identity& id) {
  const std::wstring target = wide(id.target);
  if (!CredDeleteW(target.c_str(), CRED_TYPE_GENERIC, 0)) return report_of_error(GetLastError());
  return StoreReport::ok();
}

}  // namespace zeyo::platform::windows
