// Process entry on Windows: the portable start-up over the Win32 services. The web view host is the one
// piece this build does not have; its windows say so, and everything around them (single instance,
// tray, links, start with the system, the command table) runs as it will with a view.
#include <windows.h>
// shellapi.h and shobjidl.h need windows.h first.
#include <shellapi.h>
#include <shobjidl.h>

#include <atomic>
#include <memory>

#include "lib/app.h"
#include "lib/bridge/builtins.h"
#include "lib/bridge/commands.h"
#include "lib/bridge/events.h"
#include "lib/bridge/key.h"
#include "lib/build_config.h"
#include "lib/identity.h"
#include "platform/windows/autostart.h"
#include "platform/windows/credential_store.h"
#include "platform/windows/opener.h"
#include "platform/windows/relauncher.h"
#include "platform/windows/single_instance.h"
#include "platform/windows/taskbar.h"
#include "platform/windows/text.h"
#include "platform/windows/toast.h"
#include "platform/windows/tray.h"
#include "platform/windows/url_scheme.h"
#include "platform/windows/web_view_host.h"
#include "platform/windows/window_operations.h"
#include "platform/windows/window_system.h"
#include "shell/tray.h"

namespace {

namespace win = zeyo::platform::windows;

// The bridge's side of the shell, ready for a web view host to attach views to.
struct CommandBridge {
  zeyo::bridge::Dispatcher dispatcher{zeyo::bridge::make_bridge_key()};
  zeyo::bridge::EventRouter router;
};

// COM for the UI thread, for WIC, the taskbar and the toasts; ends after everything that used it.
class ComApartment {
 public:
  ComApartment() : hr_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
  ~ComApartment() {
    if (SUCCEEDED(hr_)) CoUninitialize();
  }
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;

 private:
  HRESULT hr_;
};

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  // A restart: the copy that asked for it ends first, so this one is not taken for a second start.
  win::wait_for_previous_copy();
  SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
  const ComApartment com;
  const std::wstring app_id = win::widen(zeyo::identity::kAppId);
  // Groups the windows, the taskbar button and the toasts under the application's own identity.
  SetCurrentProcessExplicitAppUserModelID(app_id.c_str());

  const zeyo::Handover self = win::current_process_handover();
  const std::wstring executable = win::executable_path();

  win::NoWebViewHost web_views;
  win::Win32WindowSystem windows(web_views);
  win::SingleInstanceWindow single_instance(zeyo::identity::kAppId);
  win::UrlSchemeRegistry url_scheme;
  win::RegistryAutostart autostart;
  // After the windows, so the icon leaves the notification area before they close.
  win::NotificationAreaTray tray(win::application_icon(GetSystemMetrics(SM_CXSMICON)));

  zeyo::platform::Platform platform{
      .windows = windows,
      .single_instance = single_instance,
      .url_scheme = url_scheme,
      .autostart = autostart,
      .executable = win::narrow(executable),
      .current_directory = self.directory,
  };
  zeyo::App app(platform);

  const auto find_frame = [&windows](std::string_view label) { return windows.find_frame(label); };
  win::Win32WindowOperations window_operations(find_frame);
  win::TaskbarListOverlay overlay;
  win::WindowsTaskbar taskbar(find_frame, overlay);
  win::WinRtToastPresenter toasts;
  win::ToastNotifier notifier(toasts, win::toast_app_id(executable, app_id));
  win::ShellOpener opener;
  win::ProcessRelauncher relauncher;
  auto secrets = std::make_shared<win::CredentialStore>();
  std::unique_ptr<CommandBridge> bridge;

  // Only the first copy builds the command table; a second one hands over and leaves.
  app.on_first_copy([&] {
    bridge = std::make_unique<CommandBridge>();
    // The Credential Manager answers at once (there is no keyring to unlock), so jobs run where asked.
    zeyo::bridge::add_shell_commands(
        bridge->dispatcher, app.context().state.close_to_tray,
        [secrets](zeyo::bridge::SecureJob job, std::function<void(zeyo::secure::MaybeSecret)> done) {
          done(job(*secrets));
        });
    zeyo::bridge::add_event_operations(bridge->dispatcher, bridge->router);
    zeyo::bridge::add_builtin_commands(
        bridge->dispatcher,
        {
            .app_name = std::string(zeyo::identity::kProductName),
            .app_version = std::string(zeyo::build_config().version),
            .windows = window_operations,
            .taskbar = taskbar,
            .notifier = notifier,
            .opener = opener,
            .autostart = &autostart,
            .relauncher = &relauncher,
            .executable = platform.executable,
            .launch_args = self.args,
            .deep_link_current = [&app] { return app.context().deep_links.get_current(); },
            .quit = [&windows] { windows.quit(0); },
        });
    app.context().emit = [&bridge](std::string_view event, const zeyo::bridge::Json& payload) {
      bridge->router.emit(std::string(event), payload);
    };
    return zeyo::Status::success();
  });
  zeyo::shell::install_tray(app, tray);

  return app.run(self.args);
}
