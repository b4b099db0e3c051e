// Process entry on Linux: builds the platform layer, plugs the features' commands into the bridge and hands
// over to the shared start-up sequence.
#include <glib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "assets/app_protocol.h"
#include "assets/asset_table.h"
#include "lib/app.h"
#include "lib/build_config.h"
#include "lib/first_paint.h"
#include "lib/identity.h"
#include "media_picker/commands.h"
#include "media_picker/linux/picker_window.h"
#include "platform/linux/gobject_ptr.h"
#include "platform/linux/main_loop.h"
#include "platform/linux/opener.h"
#include "platform/linux/shell_bridge.h"
#include "platform/linux/single_instance.h"
#include "platform/linux/tray.h"
#include "platform/linux/window_operations.h"
#include "platform/linux/window_system.h"
#include "platform/linux/xdg_entries.h"
#include "shell/tray.h"
#include "updates/commands.h"
#include "vk_session/commands.h"
#include "vk_session/linux/vk_login_window.h"

namespace {

namespace lp = zeyo::linux_platform;

std::string executable_path(const char* argv0) {
  std::error_code ec;
  auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string(argv0) : path.string();
}

// Fixed at build time; development and test builds may point the shell elsewhere, release builds never.
struct Configuration {
  std::string service_origin{zeyo::build_config().service_origin};
  std::string update_feed{zeyo::build_config().update_feed};
  std::string update_key{zeyo::build_config().update_public_key};
  zeyo::vk::SiteOrigins sites;

  Configuration() {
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
  }
};

std::string icon_png() {
  auto png = zeyo::assets::embedded_assets().find("/zeyo-icon.png");
  auto bytes = png ? zeyo::assets::decompress(*png) : zeyo::Result<std::string>(zeyo::error("no icon"));
  return bytes ? std::move(*bytes) : std::string();
}

// The app scheme answered from the asset table built into the binary.
zeyo::Result<lp::AppPage> app_page(std::string_view path) {
  auto answer = zeyo::assets::serve(zeyo::assets::embedded_assets(), path);
  if (!answer) return zeyo::error(answer.error());
  return lp::AppPage{std::move(answer->content_type), std::move(answer->body)};
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> launch_args(argv, argv + argc);
  std::vector<std::string> args = launch_args;
  // The automation flag belongs to the test driver, not to the product's own argument rules.
  const auto automation_it = std::remove(args.begin(), args.end(), zeyo::identity::kAutomationArg);
  const bool automation = automation_it != args.end();
  args.erase(automation_it, args.end());

  const std::string app_id(zeyo::identity::kAppId);
  g_set_prgname(app_id.c_str());  // WM_CLASS, matching StartupWMClass
  g_set_application_name(std::string(zeyo::identity::kMainWindowTitle).c_str());
  const Configuration config;

  // Declared before the windows so it outlives them: closing a window detaches its views from it.
  std::optional<lp::ShellBridge> bridge;
  // Declared after the bridge, so its jobs are stopped and joined before the bridge goes.
  zeyo::updates::UpdateWorker update_worker(lp::post_to_main_loop);
  lp::LinuxWindowSystem windows({
      .serve = app_page,
      .icon_png = icon_png(),
      .data_dir = std::string(g_get_user_data_dir()) + "/" + app_id,
      .cache_dir = std::string(g_get_user_cache_dir()) + "/" + app_id,
      .automation = automation,
  });
  // After the windows, so the site windows close while GTK and the bridge are still there.
  std::optional<lp::VkLoginWindow> vk_login;
  std::optional<lp::LinuxPickerWindow> picker;
  lp::LinuxSingleInstance single_instance;
  lp::XdgUrlSchemeRegistrar url_scheme({}, {}, icon_png);
  lp::XdgAutostart autostart;
  // After the windows, so the icon leaves the panel before they close.
  lp::LinuxTray tray(url_scheme.icon_file());

  const auto first_paint_file = std::filesystem::path(g_get_user_config_dir()) / app_id / "first-paint";
  std::error_code ec;
  const auto cwd = std::filesystem::current_path(ec);
  zeyo::platform::Platform platform{
      .windows = windows,
      .single_instance = single_instance,
      .url_scheme = url_scheme,
      .autostart = autostart,
      .executable = executable_path(argv[0]),
      .current_directory = ec ? std::string() : cwd.string(),
      .first_paint_file = first_paint_file.string(),
      .system_prefers_dark = lp::system_prefers_dark,
  };
  zeyo::App app(platform);

  // The command bridge attaches to every app view as it is created, so it must exist before the main window;
  // a second copy that only hands over never builds it.
  app.on_first_copy([&] {
    bridge.emplace(lp::ShellBridge::Options{
        .app_origin = std::string(zeyo::identity::kAppOrigin),
        .service_origin = config.service_origin,
        .app_name = std::string(zeyo::identity::kProductName),
        .app_version = std::string(zeyo::build_config().version),
        .executable = platform.executable,
        .launch_args = launch_args,
        .close_to_tray = &app.context().state.close_to_tray,
        .autostart = &autostart,
        .deep_link_current = [&app] { return app.context().deep_links.get_current(); },
        .find_window = [&windows](const std::string& label) -> GtkWindow* {
          auto* w = windows.find(label);
          return w ? w->gtk_window() : nullptr;
        },
        .drawing = &windows.drawing(),
        .quit = [&windows] { windows.quit(0); },
        .notification_icon = url_scheme.icon_file(),
    });
    windows.add_view_extension(&*bridge);
    app.context().emit = [&bridge](std::string_view event, const nlohmann::json& payload) {
      bridge->emit(std::string(event), payload);
    };

    // Features plug their commands into the bridge, each over its own OS glue.
    const auto update_folder = std::filesystem::path(g_get_user_cache_dir()) / app_id / "updates";
    zeyo::updates::add_updater_commands(
        bridge->dispatcher(), update_worker,
        {.service = {.feed_url = config.update_feed,
                     .current_version = std::string(zeyo::build_config().version),
                     .public_key = config.update_key,
                     .folder = update_folder},
         .install_folder = update_folder,
         // The verified package goes to whatever the desktop installs packages with.
         .hand_over =
             [](const std::filesystem::path& package, std::function<void(zeyo::Status)> done) {
               const lp::GCharPtr uri(g_filename_to_uri(package.c_str(), nullptr, nullptr));
               if (!uri) return done(zeyo::error("the package path is not a file name"));
               lp::DesktopOpener().open_url(uri.get(), std::move(done));
             },
         .emit = [&bridge](const std::string& event, const nlohmann::json& payload,
                           const std::string& view) { bridge->emit(event, payload, view); }});
    vk_login.emplace(
        lp::VkLoginWindow::Options{.windows = &windows, .bridge = &*bridge, .sites = config.sites});
    zeyo::vk::add_vk_session_commands(bridge->dispatcher(), *vk_login);
    zeyo::first_paint::add_command(bridge->dispatcher(), first_paint_file);
    picker.emplace(lp::LinuxPickerWindow::Options{.windows = &windows,
                                                  .bridge = &*bridge,
                                                  .app_origin = std::string(zeyo::identity::kAppOrigin),
                                                  .sites = config.sites});
    zeyo::picker::add_media_picker_commands(bridge->dispatcher(), *picker);
    return zeyo::Status::success();
  });

  // The tray shows the app's own icon, written beside the profile first (a failure leaves the generic one).
  app.on_setup([&] {
    (void)lp::write_if_changed(url_scheme.icon_file(), icon_png());
    return zeyo::Status::success();
  });
  zeyo::shell::install_tray(app, tray);
  return app.run(args);
}
