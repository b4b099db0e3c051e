// Process entry on Linux: builds the platform layer and hands over to the shared start-up sequence.
#include <glib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "assets/asset_table.h"
#include "lib/app.h"
#include "lib/identity.h"
#include "platform/linux/single_instance.h"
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
  zeyo::linux_platform::LinuxWindowSystem windows({
      .assets = &zeyo::assets::embedded_assets(),
      .data_dir = std::string(g_get_user_data_dir()) + "/" + app_id,
      .cache_dir = std::string(g_get_user_cache_dir()) + "/" + app_id,
      .automation = automation,
  });
  zeyo::linux_platform::LinuxSingleInstance single_instance;
  zeyo::linux_platform::XdgUrlSchemeRegistrar url_scheme;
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
  return app.run(args);
}
