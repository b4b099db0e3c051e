/*
 * Creates and owns the top-level frames, runs the message loop and carries work from other threads
 * onto the loop. Each Frame is created first and its address is passed to CreateWindowExW, where
 * frame_proc stores it in the window's user data; later messages reach the frame through that
 * pointer. Frames live in `frames_` keyed by label, and `forget` removes one when its window is
 * finally destroyed, posting quit after the last. `post` queues a task under a mutex and wakes a
 * message-only window, whose procedure drains the queue on the loop's thread.
 */
#include "platform/windows/window_system.h"

#include <iostream>

#include "lib/secure_storage.h"
#include "platform/windows/text.h"

namespace zeyo::platform::windows {
namespace {

constexpr wchar_t kTasksClass[] = L"ru.tarnwell.zeyo-tasks";
constexpr UINT kRunTasks = WM_APP + 1;
constexpr DWORD kFrameStyle = WS_OVERLAPPEDWINDOW;
constexpr int kIconResource = 32512;

// A null handle, or a DPI of 0, falls back to the default 96.
UINT dpi_of(HWND hwnd) {
  const UINT dpi = hwnd ? GetDpiForWindow(hwnd) : 0;
  return dpi ? dpi : USER_DEFAULT_SCREEN_DPI;
}

std::string last_error_text() { return zeyo::secure::windows_error_text(GetLastError()); }

}  // namespace

HICON application_icon(int size) {
  // A size below 1 becomes 32.
  if (size < 1) size = 32;
  // LR_SHARED makes the system own the loaded icon, so callers do not destroy it.
  if (auto* icon = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kIconResource),
                                                 IMAGE_ICON, size, size, LR_DEFAULTCOLOR | LR_SHARED)))
    return icon;
  return LoadIconW(nullptr, IDI_APPLICATION);
}

SIZE frame_size_for(SIZE logical, UINT dpi, DWORD style, DWORD ex_style) {
  // The logical client size is scaled by dpi/96 through MulDiv, which rounds: 800 at 144 DPI
  // becomes 1200 pixels. The frame's borders and caption are then added around that client area.
  RECT r{0, 0, MulDiv(logical.cx, static_cast<int>(dpi), USER_DEFAULT_SCREEN_DPI),
         MulDiv(logical.cy, static_cast<int>(dpi), USER_DEFAULT_SCREEN_DPI)};
  // The DPI-aware adjustment is tried first; if it fails, the adjustment without a DPI is used
  // instead.
  if (!AdjustWindowRectExForDpi(&r, style, FALSE, ex_style, dpi))
    AdjustWindowRectEx(&r, style, FALSE, ex_style);
  return {r.right - r.left, r.bottom - r.top};
}

// Holds one window's options, its background brush and its handle. `hwnd_` stays null until
// CreateWindowExW returns, and it is reset to null once the window is already being destroyed.
class Win32WindowSystem::Frame final : public platform::Window {
 public:
  Frame(Win32WindowSystem& system, const WindowOptions& options)
      : system_(system),
        options_(options),
        brush_(CreateSolidBrush(RGB(options.background.r, options.background.g, options.background.b))) {}
  // User data is cleared before DestroyWindow, so frame_proc finds no frame and does not call
  // forget while the map may be erasing this very frame.
  ~Frame() override {
    if (hwnd_) {
      SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
      DestroyWindow(hwnd_);
    }
    DeleteObject(brush_);
  }
  Frame(const Frame&) = delete;
  Frame& operator=(const Frame&) = delete;

  const std::string& label() const override { return options_.label; }
  Status unminimize() override {
    if (IsIconic(hwnd_)) ShowWindow(hwnd_, SW_RESTORE);
    // Success is judged by the state after the call, not by ShowWindow's return value, which
    // reports the previous visibility.
    return IsIconic(hwnd_) ? Status(error("the window stayed minimised")) : Status::success();
  }
  Status show() override {
    ShowWindow(hwnd_, SW_SHOW);
    return IsWindowVisible(hwnd_) ? Status::success() : Status(error("the window stayed hidden"));
  }
  Status hide() override {
    ShowWindow(hwnd_, SW_HIDE);
    return IsWindowVisible(hwnd_) ? Status(error("the window stayed visible")) : Status::success();
  }
  Status focus() override {
    // The system may refuse the foreground to a process the user is not working with.
    if (!SetForegroundWindow(hwnd_)) return error("the system kept another window in front");
    SetFocus(hwnd_);
    return Status::success();
  }
  bool is_visible() const override { return IsWindowVisible(hwnd_); }

  Win32WindowSystem& system_;
  WindowOptions options_;
  HBRUSH brush_;
  HWND hwnd_ = nullptr;
  std::wstring no_view_;  // painted in place of the view when there is none
};

// Registers the frame and task classes, then creates the message-only task window, passing `this`
// so tasks_proc can store it during WM_NCCREATE.
Win32WindowSystem::Win32WindowSystem(WebViewHost& host) : host_(host) {
  const HINSTANCE module = GetModuleHandleW(nullptr);
  WNDCLASSEXW frame{};
  frame.cbSize = sizeof frame;
  frame.style = CS_HREDRAW | CS_VREDRAW;
  frame.lpfnWndProc = &Win32WindowSystem::frame_proc;
  frame.hInstance = module;
  frame.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  frame.hIcon = application_icon(GetSystemMetrics(SM_CXICON));
  frame.hIconSm = application_icon(GetSystemMetrics(SM_CXSMICON));
  frame.lpszClassName = kFrameClass;
  RegisterClassExW(&frame);
  WNDCLASSEXW tasks{};
  tasks.cbSize = sizeof tasks;
  tasks.lpfnWndProc = &Win32WindowSystem::tasks_proc;
  tasks.hInstance = module;
  tasks.lpszClassName = kTasksClass;
  RegisterClassExW(&tasks);
  tasks_window_ = CreateWindowExW(0, kTasksClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, module, this);
}

Win32WindowSystem::~Win32WindowSystem() {
  // Frames are cleared first so that their windows are destroyed while the frame class is still
  // registered.
  frames_.clear();
  if (tasks_window_) DestroyWindow(tasks_window_);
  UnregisterClassW(kTasksClass, GetModuleHandleW(nullptr));
  UnregisterClassW(kFrameClass, GetModuleHandleW(nullptr));
}

Result<platform::Window*> Win32WindowSystem::create_window(const WindowOptions& options) {
  // Labels are unique keys, and a second window with the same label is refused before anything is
  // created.
  if (frames_.count(options.label)) return error("a window labelled " + options.label + " is already open");
  // The frame exists before its window because its address is the create parameter that frame_proc
  // stores.
  auto frame = std::make_unique<Frame>(*this, options);
  const HWND hwnd =
      CreateWindowExW(0, kFrameClass, widen(options.title).c_str(), kFrameStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                      0, 0, nullptr, nullptr, GetModuleHandleW(nullptr), frame.get());
  // When creation fails the unique_ptr drops the frame; its `hwnd_` is still null, so the
  // destructor destroys no window.
  if (!hwnd) return error("cannot create the window: " + last_error_text());
  frame->hwnd_ = hwnd;

  // The size is logical; the frame's DPI turns it into pixels. Centred on the primary monitor's work area.
  const SIZE outer = frame_size_for({options.width, options.height}, dpi_of(hwnd), kFrameStyle, 0);
  MONITORINFO mi{};
  mi.cbSize = sizeof mi;
  GetMonitorInfoW(MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY), &mi);
  const RECT& work = mi.rcWork;
  // Centres on the work area, which excludes the taskbar. For a 1920-wide work area and a
  // 1040-wide frame, left is (1920 - 1040) / 2 = 440.
  SetWindowPos(hwnd, nullptr, work.left + (work.right - work.left - outer.cx) / 2,
               work.top + (work.bottom - work.top - outer.cy) / 2, outer.cx, outer.cy,
               SWP_NOZORDER | SWP_NOACTIVATE);

  // A failed attach still keeps the window: the error is recorded for last_view_error(), painted
  // in the client area and logged.
  if (auto view = host_.attach(hwnd, options); !view) {
    last_view_error_ = view.error();
    frame->no_view_ = widen(view.error());
    std::cerr << "zeyo-desktop: window " << options.label << ": " << view.error() << "\n";
  } else {
    last_view_error_.clear();
  }
  // The returned pointer stays valid until the frame leaves `frames_`.
  Frame* out = frame.get();
  frames_.emplace(options.label, std::move(frame));
  if (options.visible) {
    ShowWindow(hwnd, SW_SHOWNORMAL);
    SetForegroundWindow(hwnd);
  }
  return static_cast<platform::Window*>(out);
}

platform::Window* Win32WindowSystem::find_window(std::string_view label) {
  const auto it = frames_.find(label);
  return it == frames_.end() ? nullptr : it->second.get();
}

HWND Win32WindowSystem::find_frame(std::string_view label) const {
  const auto it = frames_.find(label);
  return it == frames_.end() ? nullptr : it->second->hwnd_;
}

int Win32WindowSystem::run() {
  MSG msg;
  for (;;) {
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    // GetMessageW returns 0 on WM_QUIT, whose wParam carries the code given to PostQuitMessage. It
    // returns -1 on failure, which ends the loop with 1.
    if (got == 0) return static_cast<int>(msg.wParam);
    if (got == -1) return 1;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

// PostQuitMessage belongs to the loop's own thread; from elsewhere the request travels as a task.
void Win32WindowSystem::quit(int exit_code) {
  // The loop's thread is the one that owns the task window.
  if (GetWindowThreadProcessId(tasks_window_, nullptr) == GetCurrentThreadId())
    return PostQuitMessage(exit_code);
  post([exit_code] { PostQuitMessage(exit_code); });
}

void Win32WindowSystem::post(std::function<void()> task) {
  {
    const std::lock_guard lock(tasks_mutex_);
    // Only the push is done under the lock; the wake-up is posted after the lock is released.
    tasks_.push_back(std::move(task));
  }
  PostMessageW(tasks_window_, kRunTasks, 0, 0);
}

void Win32WindowSystem::set_close_request_handler(std::function<bool(platform::Window&)> handler) {
  close_handler_ = std::move(handler);
}

// Pops one task at a time and runs it outside the lock, so a task may call post again; tasks added
// during the drain run in the same pass.
void Win32WindowSystem::run_tasks() {
  for (;;) {
    std::function<void()> task;
    {
      const std::lock_guard lock(tasks_mutex_);
      if (tasks_.empty()) return;
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    task();
  }
}

void Win32WindowSystem::forget(HWND hwnd) {
  for (auto it = frames_.begin(); it != frames_.end(); ++it) {
    // Windows are matched by handle because the label is not known from inside the window
    // procedure.
    if (it->second->hwnd_ != hwnd) continue;
    // Nulling the handle first stops the Frame destructor from destroying a window that is already
    // being destroyed.
    it->second->hwnd_ = nullptr;  // already going
    frames_.erase(it);
    break;
  }
  // Closing the last frame ends the loop with 0.
  if (frames_.empty()) PostQuitMessage(0);
}

LRESULT CALLBACK Win32WindowSystem::tasks_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == WM_NCCREATE) {
    const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lparam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
  } else if (msg == kRunTasks) {
    // Messages that arrive before the pointer is stored find null and run no tasks.
    if (auto* self = reinterpret_cast<Win32WindowSystem*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)))
      self->run_tasks();
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wparam, lparam);
}

LRESULT CALLBACK Win32WindowSystem::frame_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == WM_NCCREATE) {
    const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lparam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
    return DefWindowProcW(hwnd, msg, wparam, lparam);
  }
  // Messages that arrive before WM_NCCREATE, such as WM_GETMINMAXINFO, or after the user data is
  // cleared, get default handling.
  auto* frame = reinterpret_cast<Frame*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!frame) return DefWindowProcW(hwnd, msg, wparam, lparam);
  Win32WindowSystem& system = frame->system_;
  switch (msg) {
    case WM_CLOSE:
      // Without a handler, or when it agrees, the window goes; otherwise it stays (hidden to the tray).
      if (!system.close_handler_ || system.close_handler_(*frame)) DestroyWindow(hwnd);
      return 0;
    case WM_GETMINMAXINFO: {
      auto* info = reinterpret_cast<MINMAXINFO*>(lparam);
      // A minimum applies only when both dimensions are positive; the logical minimum is turned
      // into an outer size at the current DPI.
      if (frame->options_.min_width > 0 && frame->options_.min_height > 0) {
        const SIZE min = frame_size_for({frame->options_.min_width, frame->options_.min_height}, dpi_of(hwnd),
                                        kFrameStyle, 0);
        info->ptMinTrackSize = {min.cx, min.cy};
      }
      return 0;
    }
    case WM_DPICHANGED: {
      const auto* suggested = reinterpret_cast<const RECT*>(lparam);
      // Adopts the rectangle the system proposes for the new DPI.
      SetWindowPos(hwnd, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                   suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_SIZE:
      // Lets the host fit its view to the new client size.
      system.host_.resize(hwnd);
      return 0;
    case WM_ERASEBKGND: {
      RECT r;
      GetClientRect(hwnd, &r);
      FillRect(reinterpret_cast<HDC>(wparam), &r, frame->brush_);
      // Returning 1 tells the system the background is erased; it is painted with the brush made
      // from the options' colour.
      return 1;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      // Text is drawn only when attaching a view failed; otherwise the paint cycle just validates
      // the region.
      if (!frame->no_view_.empty()) {
        RECT r;
        GetClientRect(hwnd, &r);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(200, 200, 210));
        DrawTextW(dc, frame->no_view_.c_str(), -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
      }
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_NCDESTROY:
      // The pointer is cleared first so that nothing after this message reaches the frame, which
      // forget may destroy.
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
      system.host_.detach(hwnd);
      // A null `hwnd_` means the destructor started this destruction, or the window never finished
      // creation, so the map is left alone.
      if (frame->hwnd_) system.forget(hwnd);
      return DefWindowProcW(hwnd, msg, wparam, lparam);
    default:
      return DefWindowProcW(hwnd, msg, wparam, lparam);
  }
}

}  // namespace zeyo::platform::windows
