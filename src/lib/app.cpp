#include "lib/app.h"

#include <algorithm>
#include <iostream>

#include "lib/first_paint.h"
#include "lib/handover.h"
#include "shell/close_to_tray.h"

namespace zeyo {

platform::WindowOptions main_window_options() {
  platform::WindowOptions options;
  options.label = identity::kMainWindowLabel;
  options.title = identity::kMainWindowTitle;
  options.url = std::string(identity::kAppOrigin) + "/index.html";
  options.width = 1280;
  options.height = 800;
  options.min_width = 800;
  options.min_height = 540;
  options.background = first_paint::kDark;
  options.visible = true;
  return options;
}

int App::run(const std::vector<std::string>& args) {
  auto& platform = context_.platform;

  // Single instance first: a second copy hands its arguments over and leaves before any window exists.
  auto role = platform.single_instance.claim([this](std::string payload) { on_second_instance(payload); });
  if (!role) {
    std::cerr << "zeyo-desktop: single-instance check failed: " << role.error() << "\n";
    return 1;
  }
  if (*role == platform::SingleInstance::Role::kSecond) {
    // Whether or not the first copy took it, a second copy ends quietly.
    platform.single_instance.hand_over(encode_handover({platform.current_directory, args}));
    return 0;
  }

  context_.deep_links.offer(args);

  shell::install_close_handler(context_);

  for (auto& hook : first_copy_hooks_) {
    if (auto status = hook(); !status) {
      std::cerr << "zeyo-desktop: start-up failed: " << status.error() << "\n";
      return 1;
    }
  }
  auto window = create_main_window();
  if (!window) {
    std::cerr << "zeyo-desktop: cannot create the main window: " << window.error() << "\n";
    return 1;
  }
  if (auto status = setup_hook(args); !status) {
    std::cerr << "zeyo-desktop: start-up failed: " << status.error() << "\n";
    return 1;
  }
  return platform.windows.run();
}

Result<platform::Window*> App::create_main_window() {
  auto options = main_window_options();
  const auto& platform = context_.platform;
  // The theme the page last chose, so a light start does not flash dark before the page draws.
  if (!platform.first_paint_file.empty())
    options.background =
        first_paint::background(first_paint::load(platform.first_paint_file), platform.system_prefers_dark);
  return platform.windows.create_window(options);
}

Status App::setup_hook(const std::vector<std::string>& args) {
  auto& platform = context_.platform;
  for (auto& hook : setup_hooks_)
    if (auto status = hook(); !status) return status;
  // Registering the scheme at every start keeps the entry pointing at the current executable; a failure
  // only means links will not reach us, so it is ignored.
  (void)platform.url_scheme.register_scheme(identity::kDeepLinkScheme, platform.executable);

  if (std::find(args.begin(), args.end(), identity::kAutostartArg) != args.end()) {
    if (auto* main = platform.windows.find_window(identity::kMainWindowLabel)) (void)main->hide();
  }
  return Status::success();
}

void App::show_main_window() {
  auto* main = context_.platform.windows.find_window(identity::kMainWindowLabel);
  if (!main) return;
  (void)main->unminimize();
  (void)main->show();
  (void)main->focus();
}

void App::on_second_instance(const std::string& payload) {
  const Handover handover = decode_handover(payload);
  if (auto links = context_.deep_links.offer(handover.args); links && context_.emit) {
    context_.emit(identity::kDeepLinkEvent, links_json(*links));
  }
  show_main_window();
}

}  // namespace zeyo
