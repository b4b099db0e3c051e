// Process entry on Linux: builds the platform layer and hands over to the shared start-up sequence.
#include <glib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "assets/asset_table.h"
#include "lib/app.h"
#include "lib/build_config.h"
#include "lib/identity.h"
#include "platform/linux/shell_bridge.h"
#include "platform/linux/single_instance.h"
#include "platform/linux/site_windows.h"
#include "platform/linux/tray.h"
#include "platform/linux/window_system.h"
#include "platform/linux/xdg_entries.h"

namespace {

std::string executable_path(const char* argv0) {
  std::error_code ec;
  auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string(argv0) : path.string();
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
  // The automation flag belongs to the test driver, not to the product's own argument rules.
  const auto automation_it = std::remove(args.begin(), args.end(), zeyo::identity::kAutomationArg);
  const bool automation = automation_it != args.end();
  args.erase(automation_it, args.end());

  g_set_prgname(std::string(zeyo::identity::kAppId).c_str());  // WM_CLASS, matching StartupWMClass
  g_set_application_name(std::string(zeyo::identity::kMainWindowTitle).c_str());

  const std::string app_id(zeyo::identity::kAppId);
  // Declared before the windows so it outlives them: closing a window detaches its views from it.
  std::optional<zeyo::linux_platform::ShellBridge> bridge;
  zeyo::linux_platform::LinuxWindowSystem windows({
      .assets = &zeyo::assets::embedded_assets(),
      .data_dir = std::string(g_get_user_data_dir()) + "/" + app_id,
      .cache_dir = std::string(g_get_user_cache_dir()) + "/" + app_id,
      .automation = automation,
  });
  // After the windows, so the site windows close while GTK and the bridge are still there.
  std::optional<zeyo::linux_platform::SiteWindows> site_windows;
  zeyo::vk::SiteOrigins sites;
  zeyo::linux_platform::LinuxSingleInstance single_instance;
  const auto icon_png = [] {
    auto png = zeyo::assets::embedded_assets().find("/zeyo-icon.png");
    auto bytes = png ? zeyo::assets::decompress(*png) : zeyo::Result<std::string>(zeyo::error("no icon"));
    return bytes ? std::move(*bytes) : std::string();
  };
  zeyo::linux_platform::XdgUrlSchemeRegistrar url_scheme({}, {}, icon_png);
  zeyo::linux_platform::XdgAutostart autostart;

  std::error_code ec;
  const auto cwd = std::filesystem::current_path(ec);
  zeyo::platform::Platform platform{
      .windows = windows,
      .single_instance = single_instance,
      .url_scheme = url_scheme,
      .autostart = autostart,
      .executable = executable_path(argv[0]),
      .current_directory = ec ? std::string() : cwd.string(),
  };
  zeyo::App app(platform);

  std::string service_origin(zeyo::build_config().service_origin);
  std::string update_feed(zeyo::build_config().update_feed);
  std::string update_key(zeyo::build_config().update_public_key);
#if ZEYO_DEV_OVERRIDES
  if (const char* dev = g_getenv("ZEYO_DEV_SERVICE_ORIGIN"); dev && *dev) {
    service_origin = dev;
    update_feed = service_origin + "/zeyo-win/latest.json";
  }
  if (const char* dev = g_getenv("ZEYO_DEV_UPDATE_PUBLIC_KEY"); dev && *dev) update_key = dev;
  // Tests stand in for the video sites on loopback, reached through a proxy under the sites' own names.
  if (const char* dev = g_getenv("ZEYO_DEV_VK_VIDEO_ORIGIN"); dev && *dev) sites.vk_video = dev;
  if (const char* dev = g_getenv("ZEYO_DEV_RUTUBE_ORIGIN"); dev && *dev) sites.rutube = dev;
  if (const char* dev = g_getenv("ZEYO_DEV_SITE_PROXY"); dev && *dev) sites.dev_proxy = dev;
#endif

  // The command bridge attaches to every app view as it is created, so it must exist before the main window;
  // a second copy that only hands over never builds it.
  app.on_first_copy([&] {
    bridge.emplace(zeyo::linux_platform::ShellBridge::Options{
        .app_origin = std::string(zeyo::identity::kAppOrigin),
        .service_origin = service_origin,
        .app_name = std::string(zeyo::identity::kProductName),
        .app_version = std::string(zeyo::build_config().version),
        .executable = platform.executable,
        .close_to_tray = &app.context().state.close_to_tray,
        .autostart = &autostart,
        .deep_link_current = [&app] { return app.context().deep_links.get_current(); },
        .find_window = [&windows](const std::string& label) -> GtkWindow* {
          auto* w = windows.find(label);
          return w ? w->gtk_window() : nullptr;
        },
        .quit = [&windows] { windows.quit(0); },
        .notification_icon = url_scheme.icon_file(),
        .update_feed = update_feed,
        .update_public_key = update_key,
    });
    windows.add_view_extension(&*bridge);
    site_windows.emplace(zeyo::linux_platform::SiteWindows::Options{
        .windows = &windows,
        .bridge = &*bridge,
        .app_origin = std::string(zeyo::identity::kAppOrigin),
        .sites = sites,
    });
    site_windows->add_commands(bridge->dispatcher());
    app.context().emit = [&bridge](std::string_view event, std::string_view payload_json) {
      bridge->emit(std::string(event), nlohmann::json::parse(payload_json, nullptr, false));
    };
    return zeyo::Status::success();
  });
  // Declared after the windows, so the icon leaves the panel before they close.
  std::optional<zeyo::linux_platform::LinuxTray> tray;
  app.on_setup([&] {
    const std::string icon = url_scheme.icon_file();
    tray.emplace(zeyo::linux_platform::LinuxTray::Options{
        .icon_path = zeyo::linux_platform::write_icon_file(icon, icon_png()) ? icon : std::string(),
        .on_action =
            [&](zeyo::shell::TrayAction action) {
              if (action == zeyo::shell::TrayAction::kQuit) return windows.quit(0);
              app.show_main_window();
            },
    });
    return zeyo::Status::success();
  });
  return app.run(args);
}
