/*
 * Turns a notification into toast XML and shows it through the WinRT toast classes, reached by
 * hand-declared interfaces and their interface ids. ToastNotifier hands the XML and its identity
 * to a ToastPresenter. WinRtToastPresenter activates an XML document, loads the XML into it, wraps
 * it in a toast and shows it through a notifier made for that identity. toast_app_id swaps in the
 * development identity when the executable sits under a build folder.
 */
#include "platform/windows/toast.h"

#include <inspectable.h>
#include <roapi.h>
#include <winstring.h>
#include <wrl/client.h>

#include <cwctype>

#include "platform/windows/icons.h"
#include "platform/windows/text.h"

// The parts of the toast classes' interfaces this file calls, in their vtable order (later methods are
// never called, so they are not declared).
namespace zeyo::platform::windows::toast_abi {
struct IXmlDocumentIO : IInspectable {
  virtual HRESULT STDMETHODCALLTYPE LoadXml(HSTRING xml) = 0;
};
struct IXmlDocument : IInspectable {};
struct IToastNotification : IInspectable {};
struct IToastNotificationFactory : IInspectable {
  virtual HRESULT STDMETHODCALLTYPE CreateToastNotification(IXmlDocument* content,
                                                            IToastNotification** notification) = 0;
};
struct IToastNotifier : IInspectable {
  virtual HRESULT STDMETHODCALLTYPE Show(IToastNotification* notification) = 0;
};
struct IToastNotificationManagerStatics : IInspectable {
  virtual HRESULT STDMETHODCALLTYPE CreateToastNotifier(IToastNotifier** notifier) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateToastNotifierWithId(HSTRING app_id, IToastNotifier** notifier) = 0;
};
}  // namespace zeyo::platform::windows::toast_abi

__CRT_UUID_DECL(zeyo::platform::windows::toast_abi::IXmlDocumentIO, 0x6CD0E74E, 0xEE65, 0x4489, 0x9E, 0xBF,
                0xCA, 0x43, 0xE8, 0x7B, 0xA6, 0x37)
__CRT_UUID_DECL(zeyo::platform::windows::toast_abi::IXmlDocument, 0xF7F3A506, 0x1E87, 0x42D6, 0xBC, 0xFB,
                0xB8, 0xC8, 0x09, 0xFA, 0x54, 0x94)
__CRT_UUID_DECL(zeyo::platform::windows::toast_abi::IToastNotification, 0x997E2675, 0x059E, 0x4E60, 0x8B,
                0x06, 0x17, 0x60, 0xEE, 0xF3, 0x29, 0xE7)
__CRT_UUID_DECL(zeyo::platform::windows::toast_abi::IToastNotificationFactory, 0x04124B20, 0x82C6, 0x4229,
                0xB1, 0x09, 0xFD, 0x9E, 0xD4, 0x66, 0x2B, 0x53)
__CRT_UUID_DECL(zeyo::platform::windows::toast_abi::IToastNotifier, 0x75927B93, 0x03F3, 0x41EC, 0x91, 0xD3,
                0x6E, 0x5B, 0xAC, 0x1B, 0x38, 0xE7)
__CRT_UUID_DECL(zeyo::platform::windows::toast_abi::IToastNotificationManagerStatics, 0x50AC103F, 0xD235,
                0x4598, 0xBB, 0xEF, 0x98, 0xFE, 0x4D, 0x1A, 0x3A, 0xD4)

namespace zeyo::platform::windows {
namespace {

using Microsoft::WRL::ComPtr;
using namespace toast_abi;

// Owns one HSTRING for the length of a call; a failed creation leaves it null.
class HString {
 public:
  explicit HString(const std::wstring& text) {
    if (FAILED(WindowsCreateString(text.c_str(), static_cast<UINT32>(text.size()), &value_)))
      value_ = nullptr;
  }
  ~HString() { WindowsDeleteString(value_); }
  HString(const HString&) = delete;
  HString& operator=(const HString&) = delete;
  HSTRING get() const { return value_; }

 private:
  HSTRING value_ = nullptr;
};

bool is_build_folder(std::wstring name) {
  // Lower-casing first makes "Build" and "BUILD-x64" match as well.
  for (auto& c : name) c = static_cast<wchar_t>(std::towlower(c));
  return name == L"build" || name.rfind(L"build-", 0) == 0;
}

}  // namespace

bool runs_from_build_folder(const std::wstring& executable) {
  std::size_t start = 0;
  const std::size_t last = executable.find_last_of(L"\\/");
  if (last == std::wstring::npos) return false;
  // Only the folders before the last separator are tested, never the file name, and end never
  // passes last, so it is never npos here. For C:\src\Build-Debug\app.exe the parts are C:, src
  // and Build-Debug, and the last one matches.
  while (start < last) {
    const std::size_t end = executable.find_first_of(L"\\/", start);
    // Doubled or leading separators give empty parts, which never match.
    if (is_build_folder(executable.substr(start, end - start))) return true;
    start = end + 1;
  }
  return false;
}

std::wstring toast_app_id(const std::wstring& executable, const std::wstring& app_id) {
  return runs_from_build_folder(executable) ? kDevelopmentToastIdentity : app_id;
}

std::wstring toast_xml(const platform::Notification& notification) {
  const auto escaped = [](const std::string& utf8) {
    std::wstring out;
    for (const wchar_t c : widen(utf8)) {
      switch (c) {
        case L'&':
          out += L"&amp;";
          break;
        case L'<':
          out += L"&lt;";
          break;
        case L'>':
          out += L"&gt;";
          break;
        case L'"':
          out += L"&quot;";
          break;
        case L'\'':
          out += L"&apos;";
          break;
        // Carriage return is among the dropped control characters; only newline and tab are kept.
        default:
          // XML 1.0 has no place for other control characters, nor for U+FFFE/U+FFFF.
          if ((c < 0x20 && c != L'\n' && c != L'\t') || c == 0xFFFE || c == 0xFFFF) break;
          out += c;
      }
    }
    return out;
  };
  // For a title A&B, the first text line becomes A&amp;B.
  return L"<toast><visual><binding template=\"ToastGeneric\"><text>" + escaped(notification.title) +
         L"</text><text>" + escaped(notification.body) + L"</text></binding></visual></toast>";
}

HRESULT WinRtToastPresenter::show(const std::wstring& app_id, const std::wstring& xml) {
  const HString document_class(L"Windows.Data.Xml.Dom.XmlDocument");
  const HString toast_class(L"Windows.UI.Notifications.ToastNotification");
  const HString manager_class(L"Windows.UI.Notifications.ToastNotificationManager");
  const HString id(app_id), content(xml);
  ComPtr<IInspectable> created;
  // Each step runs only while hr still reports success, so the first failure is the one returned
  // and the later pointers stay unused.
  HRESULT hr = RoActivateInstance(document_class.get(), &created);
  ComPtr<IXmlDocumentIO> loader;
  if (SUCCEEDED(hr)) hr = created.As(&loader);
  if (SUCCEEDED(hr)) hr = loader->LoadXml(content.get());
  ComPtr<IXmlDocument> document;
  // The same activated object is asked for a second interface: the loader has filled it, and the
  // factory takes it as the document.
  if (SUCCEEDED(hr)) hr = created.As(&document);
  ComPtr<IToastNotificationFactory> factory;
  if (SUCCEEDED(hr)) hr = RoGetActivationFactory(toast_class.get(), IID_PPV_ARGS(&factory));
  ComPtr<IToastNotification> toast;
  if (SUCCEEDED(hr)) hr = factory->CreateToastNotification(document.Get(), &toast);
  ComPtr<IToastNotificationManagerStatics> manager;
  if (SUCCEEDED(hr)) hr = RoGetActivationFactory(manager_class.get(), IID_PPV_ARGS(&manager));
  ComPtr<IToastNotifier> notifier;
  // The notifier is made for the given app id rather than for the calling process's own identity.
  if (SUCCEEDED(hr)) hr = manager->CreateToastNotifierWithId(id.get(), &notifier);
  if (SUCCEEDED(hr)) hr = notifier->Show(toast.Get());
  return hr;
}

void ToastNotifier::notify(const platform::Notification& notification, Done done) {
  // A failed show reaches `done` as a failed ServiceError with the HRESULT's text; either way
  // `done` runs exactly once.
  const HRESULT hr = presenter_.show(app_id_, toast_xml(notification));
  if (FAILED(hr))
    return done(platform::ServiceError{platform::ServiceError::Kind::kFailed, hresult_text(hr)});
  done(std::nullopt);
}

}  // namespace zeyo::platform::windows
