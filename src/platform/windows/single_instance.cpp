/*
 * Keeps one running copy per app id: the first copy owns a named mutex and a hidden zero-size
 * window, and a later copy finds that window and sends it its arguments with WM_COPYDATA. claim
 * picks the role, hand_over is what a second copy calls, and the first copy's window_proc passes
 * each tagged payload to the receiver given to claim. current_process_handover collects the
 * working directory and arguments a copy sends.
 */
#include "platform/windows/single_instance.h"

#include <shellapi.h>

#include "lib/secure_storage.h"
#include "platform/windows/text.h"

namespace zeyo::platform::windows {

Handover current_process_handover() {
  Handover h;
  std::wstring dir(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetCurrentDirectoryW(static_cast<DWORD>(dir.size()), dir.data());
    // On success n excludes the zero and is below the buffer size; for a longer directory n is the
    // size needed, e.g. 300, and the next pass returns 299. A failure returns 0 and leaves the
    // directory empty.
    if (n < dir.size()) {
      dir.resize(n);
      break;
    }
    dir.resize(n);  // n is the size needed, terminating zero included
  }
  h.directory = narrow(dir);
  int argc = 0;
  if (wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc)) {
    // Each argument is converted to UTF-8; if CommandLineToArgvW fails the list stays empty.
    for (int i = 0; i < argc; ++i) h.args.push_back(narrow(argv[i]));
    LocalFree(argv);
  }
  return h;
}

SingleInstanceWindow::SingleInstanceWindow(std::string_view app_id)
    : mutex_name_(widen(app_id) + L"-sim"),
      class_name_(widen(app_id) + L"-sic"),
      window_title_(widen(app_id) + L"-siw") {}

SingleInstanceWindow::~SingleInstanceWindow() {
  if (window_) DestroyWindow(window_);
  if (window_class_) UnregisterClassW(class_name_.c_str(), GetModuleHandleW(nullptr));
  if (mutex_) CloseHandle(mutex_);
}

Result<SingleInstance::Role> SingleInstanceWindow::claim(Receiver receiver) {
  // TRUE asks for ownership at creation; when the name already exists the handle still opens and
  // only GetLastError tells the two cases apart, so it is read at once.
  mutex_ = CreateMutexW(nullptr, TRUE, mutex_name_.c_str());
  const DWORD created = GetLastError();
  if (!mutex_)
    return error("Single instance: cannot create the mutex: " + zeyo::secure::windows_error_text(created));
  if (created == ERROR_ALREADY_EXISTS) return Role::kSecond;

  // Stored before the window exists, since window_proc may call it as soon as messages arrive.
  receiver_ = std::move(receiver);
  const HINSTANCE module = GetModuleHandleW(nullptr);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = &SingleInstanceWindow::window_proc;
  wc.hInstance = module;
  wc.lpszClassName = class_name_.c_str();
  window_class_ = RegisterClassExW(&wc);
  if (!window_class_)
    return error("Single instance: cannot register the window class: " +
                 zeyo::secure::windows_error_text(GetLastError()));

  window_ = CreateWindowExW(WS_EX_NOACTIVATE | WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TRANSPARENT,
                            class_name_.c_str(), window_title_.c_str(), WS_POPUP, 0, 0, 0, 0, nullptr,
                            nullptr, module, this);
  if (!window_)
    return error("Single instance: cannot create the window: " +
                 zeyo::secure::windows_error_text(GetLastError()));
  return Role::kFirst;
}

bool SingleInstanceWindow::hand_over(const std::string& payload) {
  HWND first = nullptr;
  const bool found = retry_handover(
      [&] { return (first = FindWindowW(class_name_.c_str(), window_title_.c_str())) != nullptr; },
      [](std::chrono::milliseconds pause) { Sleep(static_cast<DWORD>(pause.count())); });
  if (!found) return false;

  DWORD pid = 0;
  // Lets the first copy bring its main window to the front; the system refuses it otherwise.
  if (GetWindowThreadProcessId(first, &pid)) AllowSetForegroundWindow(pid);

  COPYDATASTRUCT data{};
  data.dwData = kHandoverTag;
  data.cbData = static_cast<DWORD>(payload.size());
  data.lpData = const_cast<char*>(payload.data());
  DWORD_PTR answer = 0;
  const LRESULT sent = SendMessageTimeoutW(first, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data),
                                           SMTO_NORMAL, kSendTimeoutMs, &answer);
  // True only when the first copy's window_proc answered TRUE within kSendTimeoutMs.
  return sent != 0 && answer == TRUE;
}

LRESULT CALLBACK SingleInstanceWindow::window_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == WM_NCCREATE) {
    const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lparam);
    // Until this runs GWLP_USERDATA holds zero, which the WM_COPYDATA branch treats as a refusal.
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
  } else if (msg == WM_COPYDATA) {
    // Any program in the session can send this; only our tag is taken, everything else refused.
    auto* self = reinterpret_cast<SingleInstanceWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lparam);
    if (!self || !data || data->dwData != kHandoverTag) return FALSE;
    std::string payload;
    if (data->lpData && data->cbData) payload.assign(static_cast<const char*>(data->lpData), data->cbData);
    if (self->receiver_) self->receiver_(std::move(payload));
    return TRUE;
  }
  return DefWindowProcW(hwnd, msg, wparam, lparam);
}

}  // namespace zeyo::platform::windows
