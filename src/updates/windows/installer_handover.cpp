/*
 * Refuses Debian packages, then hands the installer bytes to the Windows platform layer, whose
 * callback turns the written path and the system folder into the passive launch of launch.h.
 */
#include "updates/windows/installer_handover.h"

#include "platform/windows/update_handover.h"

namespace zeyo::updates {

Status hand_over_update(InstallerKind kind, const std::string& file_name,
                        std::span<const unsigned char> installer, const std::vector<std::string>& app_args) {
  // Refused before anything is written or started.
  if (kind == InstallerKind::deb) return error("A Debian package cannot be installed on Windows");
  return platform::windows::run_written_file(
      file_name, installer, [&](const std::string& path, const std::string& system_dir) {
        const Launch launch = passive_launch(kind, path, system_dir, app_args);
        return platform::windows::ShellStart{launch.program, launch.parameters};
      });
}

}  // namespace zeyo::updates
