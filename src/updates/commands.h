// The update operations of the main window's bridge: updater_check, updater_download {rid, channel},
// updater_install {rid, bytesRid} and updater_close {rid}, with their argument checks. The work runs on the
// application's update worker; answers and progress come back on the UI thread.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "lib/bridge/dispatcher.h"
#include "updates/service.h"
#include "updates/worker.h"

namespace zeyo::updates {

struct UpdaterOptions {
  UpdateService::Config service;
  // Where updater_install writes the verified package before handing it over.
  std::filesystem::path install_folder;
  // Hands the written package to the system's own package installer (UI thread; `done` on the UI thread).
  // When set, only Debian packages are accepted, and a version handed over is not offered again while the
  // running version stays the same. Unset (Windows): the page starts the installer itself.
  std::function<void(const std::filesystem::path& package, std::function<void(Status)> done)> hand_over;
  // Sends a progress event to one view of the page that asked (UI thread).
  std::function<void(const std::string& event, const bridge::Json& payload, const std::string& view)> emit;
};

// `worker` must outlive the dispatcher's use of these commands.
void add_updater_commands(bridge::Dispatcher& d, UpdateWorker& worker, UpdaterOptions options);

}  // namespace zeyo::updates
